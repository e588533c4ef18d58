/*
 * Converts the buffered frames to seconds and adds the engine's presentation latency.
 */
#include "audio/LatencyBreakdown.h"

namespace olbrix {

double LatencyBreakdown::totalSeconds() const
{
    if (!(sampleRate > 0.0))
        return 0.0;
    return enginePresentationSeconds + static_cast<double>(bufferedFrames()) / sampleRate;
}

} // namespace olbrix
