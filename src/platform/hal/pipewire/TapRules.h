#pragma once

// Which streams a tap takes and where they played before. Pure functions, any thread.

#include "platform/hal/pipewire/Graph.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hal::pipewire {

/// The start of every node name this program gives its private sinks, so the next run can find
/// what a crashed one left behind.
inline constexpr std::string_view kPrivateSinkPrefix = "olbrix-tap-";

/// The property that marks a capture stream as a reader of the tap whose private sink it names: the
/// tap links it itself (see tapReaderLinks).
inline constexpr const char* kTapReaderKey = "olbrix.tap.reader";

/// The private sink of the tap with this UUID.
std::string privateSinkName(std::string_view tapUUID);
bool isPrivateSinkName(std::string_view nodeName);

/// Whose playing streams a tap takes: the listed pids, or (exclusive) every pid but the listed
/// ones. This program's own streams never: they would feed back.
struct TapSelection {
    std::vector<std::int32_t> pids;
    bool exclusive = false;
    std::int32_t ownPid = -1;
};

/// The playing-stream nodes the selection takes, by node id.
std::vector<std::uint32_t> streamsToTap(const Graph& graph, const TapSelection& selection);

/// The sink (node name) a stream plays to now: the first non-private sink it is linked to, else the
/// sink it asked for (its own target.object) when that is there, else the default sink; empty when
/// none is known.
std::string currentOutputOf(const Graph& graph, std::uint32_t node);

/// The node id of the sink (output device) named `name`; 0 when the graph has none.
std::uint32_t sinkNamed(const Graph& graph, const std::string& name);

/// One link from an output port to an input port, by port ids.
struct PortLink {
    std::uint32_t output = 0;
    std::uint32_t input = 0;

    friend bool operator==(const PortLink&, const PortLink&) = default;
    friend bool operator<(const PortLink& a, const PortLink& b)
    {
        return a.output != b.output ? a.output < b.output : a.input < b.input;
    }
};

/// The links that feed the readers of the tap whose private sink is `sinkName`: every stream that
/// plays into the sink, channel by channel, straight into each reader, so that the reader runs right
/// after the programs, not after the sink as well; the sink's monitor instead where a stream has a
/// channel the reader lacks. Nothing while the sink or a reader's ports are not in the graph.
std::vector<PortLink> tapReaderLinks(const Graph& graph, const std::string& sinkName);

/// The node ids of private sinks in the graph (left behind when they are not ours).
std::vector<std::uint32_t> privateSinks(const Graph& graph);

/// The streams whose metadata target names a private sink that is not in `keep`.
std::vector<std::uint32_t> strandedTargets(const Graph& graph, const std::vector<std::string>& keep);

} // namespace hal::pipewire
