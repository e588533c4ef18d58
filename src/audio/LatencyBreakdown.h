#pragma once

#include <cstdint>

namespace olbrix {

// The bench's added latency: audio waiting in the ring and the device, plus the engine's
// output presentation latency.
struct LatencyBreakdown {
    std::int64_t ringFillFrames = 0;
    std::int64_t deviceBufferFrames = 0;
    double enginePresentationSeconds = 0.0;
    double sampleRate = 0.0;

    std::int64_t bufferedFrames() const { return ringFillFrames + deviceBufferFrames; }
    // 0 when the sample rate is not positive (or not a number).
    double totalSeconds() const;
    double totalMilliseconds() const { return totalSeconds() * 1000.0; }

    bool operator==(const LatencyBreakdown&) const = default;
};

} // namespace olbrix
