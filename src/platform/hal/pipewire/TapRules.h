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

/// The node ids of private sinks in the graph (left behind when they are not ours).
std::vector<std::uint32_t> privateSinks(const Graph& graph);

/// The streams whose metadata target names a private sink that is not in `keep`.
std::vector<std::uint32_t> strandedTargets(const Graph& graph, const std::vector<std::string>& keep);

} // namespace hal::pipewire
