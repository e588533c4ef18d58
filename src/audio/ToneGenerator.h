#pragma once

#include <cstdint>

namespace olbrix {

// The sine oscillator behind the test tone. Keeps its phase between renders, so consecutive
// blocks join without a discontinuity. Used by one thread at a time (its producer's queue).
class ToneGenerator {
public:
    ToneGenerator(double frequency, float amplitude, double sampleRate);

    // Writes `frames` interleaved frames of `channelCount` equal samples. No allocation, no lock.
    void render(std::int64_t frames, std::int64_t channelCount, float* out);

    double frequency;
    float amplitude;
    const double sampleRate;

private:
    double phase = 0.0;
};

} // namespace olbrix
