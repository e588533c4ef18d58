/*
 * Reduces a tap's per-buffer peaks to the one level a meter shows.
 */
#include "app/chain/MixMeter.h"

namespace olbrix {

float tapMeterPeak(const ProcessTapSession::IOStats& stats)
{
    const auto& peaks = stats.bufferPeaks;
    // A negative index is ruled out first, since the cast to an unsigned type would turn it into a
    // huge one.
    if (stats.selectedBufferIndex >= 0 && std::size_t(stats.selectedBufferIndex) < peaks.size())
        return peaks[std::size_t(stats.selectedBufferIndex)];
    float loudest = 0;
    for (float peak : peaks) {
        if (peak > loudest)
            loudest = peak;
    }
    return loudest;
}

} // namespace olbrix
