#pragma once

// How PipeWire's properties answer the audio server's questions. Pure functions, any thread.

#include "platform/hal/pipewire/Graph.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hal::pipewire {

enum class NodeRole { none, outputDevice, inputDevice, playingStream, recordingStream };

/// What a node is to the audio server, from its media class.
NodeRole roleOf(const Properties& node);

/// The transport code of a device node, from its own properties and those of the PipeWire device it
/// belongs to (may be empty): null sinks are virtual, then bluetooth, USB, HDMI by profile, PCI as
/// built-in; 0 when nothing tells.
std::uint32_t transportOf(const Properties& node, const Properties& device);

/// Who plays or records through a stream node: from the node, else its client.
struct ProcessIdentity {
    std::int32_t pid = -1;
    std::string bundleID;
    std::string name;
    std::string iconName;

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};
ProcessIdentity identityOf(const Properties& node, const Properties& client);

/// The node name in a default-node metadata value (`{ "name": "sinkA" }`); empty when there is none.
std::string defaultNodeName(std::string_view json);
/// The metadata value naming `node` as a default.
std::string defaultNodeValue(std::string_view node);

/// A positive number; none for anything else.
std::optional<std::uint32_t> positiveNumber(std::string_view text);
/// Frames of a "num/denom" latency (e.g. node.latency = "1024/48000") at `rate`; none when unreadable.
std::optional<std::uint32_t> fractionFrames(std::string_view text, double rate);

/// Frames of a reported latency at the graph's quantum and rate.
std::uint32_t latencyFrames(const ReportedLatency& latency, std::uint32_t quantum, double rate);

/// A port and a link as the registry announces them.
PortRecord portRecord(const Properties& props);
LinkRecord linkRecord(const Properties& props);

/// The graph clock from the "settings" metadata (each value as read by `positiveNumber`, 0 when
/// unreadable): a forced rate or quantum over the configured one, else the daemon's defaults.
void applyClockSettings(const std::map<std::string, std::uint32_t>& settings, Graph& graph);

/// A property that reads as true ("true" or "1").
bool isTrue(const Properties& props, const std::string& key);
/// The property's value, or empty.
std::string valueOf(const Properties& props, const std::string& key);

} // namespace hal::pipewire
