/*
 * Cuts the chain's channels into groups and clamps indices so that a surplus port or channel uses
 * the last one there is. The clamps subtract 1, so group width and output port count must be at
 * least 1.
 */
#include "platform/au/lv2/Lv2ChannelMap.h"

#include <algorithm>

namespace au::lv2 {

std::uint32_t ChannelMap::inputChannel(const Group& group, std::uint32_t port) const
{
    return group.firstChannel + std::min(port, group.channelCount - 1);
}

std::uint32_t ChannelMap::outputPort(std::uint32_t channelInGroup) const
{
    return std::min(channelInGroup, outputPorts - 1);
}

ChannelMap channelMap(std::uint32_t inputPorts, std::uint32_t outputPorts, std::uint32_t channels)
{
    ChannelMap map { inputPorts, outputPorts, {} };
    const std::uint32_t width = std::max({ inputPorts, outputPorts, 1U });
    // Three channels with a stereo plug-in give {0, 2} and {2, 1}.
    for (std::uint32_t first = 0; first < channels; first += width)
        map.groups.push_back({ first, std::min(width, channels - first) });
    return map;
}

} // namespace au::lv2
