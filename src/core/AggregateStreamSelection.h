#pragma once

#include <optional>
#include <vector>

namespace olbrix {

// Which input stream of a tap's private aggregate carries the tap. Pure; any thread.
namespace AggregateStreamSelection {

// `streamChannelCounts`: every input stream's channel count, in stream order.
// `subDeviceStreamCount`: the sub-device's input streams, which come ahead of the tap's (0 when
// there is no sub-device). No result when no stream has the tap's channel count.
std::optional<int> tapBufferIndex(
    const std::vector<int>& streamChannelCounts, int subDeviceStreamCount, int tapChannelCount);

} // namespace AggregateStreamSelection

} // namespace olbrix
