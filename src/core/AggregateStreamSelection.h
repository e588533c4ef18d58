#pragma once

#include <optional>
#include <vector>

namespace olbrix::AggregateStreamSelection {

// `streamChannelCounts`: every input stream's channel count, in stream order.
// `subDeviceStreamCount`: the sub-device's input streams, which come ahead of the tap's (0 when
// there is no sub-device). No result when no stream has the tap's channel count.
std::optional<int> tapBufferIndex(
    const std::vector<int>& streamChannelCounts, int subDeviceStreamCount, int tapChannelCount);

} // namespace olbrix::AggregateStreamSelection
