/*
 * Picks the stream that carries the tap by trying its expected position first and then searching
 * backwards for a matching channel count.
 */
#include "core/AggregateStreamSelection.h"

namespace olbrix::AggregateStreamSelection {

// With counts {2, 2}, one sub-device stream and a stereo tap, index 1 matches directly. With {1,
// 2} and a sub-device count of 5, the backward search finds index 1.
std::optional<int> tapBufferIndex(
    const std::vector<int>& streamChannelCounts, int subDeviceStreamCount, int tapChannelCount)
{
    const int count = static_cast<int>(streamChannelCounts.size());
    if (subDeviceStreamCount >= 0 && subDeviceStreamCount < count
        && streamChannelCounts[subDeviceStreamCount] == tapChannelCount)
        return subDeviceStreamCount;
    // The tap's stream comes last when the sub-device count is off.
    for (int index = count - 1; index >= 0; --index) {
        if (streamChannelCounts[index] == tapChannelCount)
            return index;
    }
    return std::nullopt;
}

} // namespace olbrix::AggregateStreamSelection
