#pragma once

#include <cstdint>
#include <vector>

namespace au::lv2 {

// How a chain's channels meet a plug-in's audio ports. The chain is cut into groups as wide as the
// plug-in (its larger port count), one instance per group: a mono plug-in runs once per channel
// (dual mono), a stereo one once per pair. Pure; any thread.
struct ChannelMap {
    struct Group {
        std::uint32_t firstChannel = 0;
        // 1 or 2; a last group can be narrower than the plug-in.
        std::uint32_t channelCount = 0;

        friend bool operator==(const Group&, const Group&) = default;
    };

    std::uint32_t inputPorts = 0;
    std::uint32_t outputPorts = 0;
    std::vector<Group> groups;

    // A one-input plug-in over a pair hears the pair's average.
    bool inputAveragesGroup(const Group& group) const { return inputPorts == 1 && group.channelCount == 2; }
    // The chain channel input port `port` hears otherwise: its own, or the group's last when the
    // group is narrower than the plug-in.
    std::uint32_t inputChannel(const Group& group, std::uint32_t port) const;
    // The output port a channel of the group plays: its own, or the last the plug-in has.
    std::uint32_t outputPort(std::uint32_t channelInGroup) const;
};

// `inputPorts` and `outputPorts` 1 or 2, `channels` at least 1.
ChannelMap channelMap(std::uint32_t inputPorts, std::uint32_t outputPorts, std::uint32_t channels);

} // namespace au::lv2
