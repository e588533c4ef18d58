#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace hal::pipewire {

/// A PipeWire object's properties, as the daemon gives them (every value a string).
using Properties = std::map<std::string, std::string>;

/// The latency a node reports in one direction (the minimum of its SPA latency info).
struct ReportedLatency {
    float quanta = 0;
    std::uint32_t frames = 0;
    std::uint64_t nanoseconds = 0;

    friend bool operator==(const ReportedLatency&, const ReportedLatency&) = default;
};

enum class NodeState { unknown, error, creating, suspended, idle, running };

struct NodeRecord {
    Properties props;
    bool hasInfo = false;
    NodeState state = NodeState::unknown;
    /// How many ports the node says it has (0 until its info tells).
    std::uint32_t inputPorts = 0;
    std::uint32_t outputPorts = 0;
    std::optional<ReportedLatency> inputLatency;
    std::optional<ReportedLatency> outputLatency;
};

struct PortRecord {
    std::uint32_t node = 0;
    bool input = false;
    bool monitor = false;
    std::uint32_t index = 0;
    std::string channel;
    /// What the port carries, e.g. "8 bit raw midi" (empty: not said).
    std::string dsp {};
    std::string name {};
    std::string alias {};
};

struct LinkRecord {
    std::uint32_t outputNode = 0;
    std::uint32_t inputNode = 0;
};

/// What this process knows of one daemon's graph, keyed by the daemon's global ids. Filled on the
/// PipeWire loop thread from registry, info, param and metadata events; plain data otherwise.
struct Graph {
    std::map<std::uint32_t, NodeRecord> nodes;
    std::map<std::uint32_t, PortRecord> ports;
    /// Nodes of other media (MIDI, video) and the drivers: their properties only.
    std::map<std::uint32_t, Properties> otherNodes;
    std::map<std::uint32_t, Properties> clients;
    std::map<std::uint32_t, Properties> devices;
    std::map<std::uint32_t, LinkRecord> links;
    /// The session manager's choices, as node names (empty: none).
    std::string defaultSink;
    std::string defaultSource;
    /// The "target.object" a stream was given in the "default" metadata, by node id.
    std::map<std::uint32_t, std::string> targets;
    /// The graph clock: from the "settings" metadata, else the daemon's defaults.
    double clockRate = 48000;
    std::uint32_t quantum = 1024;
};

} // namespace hal::pipewire
