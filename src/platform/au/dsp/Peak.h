#pragma once

#include <cmath>
#include <cstdint>

namespace au::dsp {

// The largest magnitude of frame `i` across channels: one detector for all channels keeps the
// stereo image from wandering.
inline float framePeak(const float* const* channels, std::uint32_t channelCount, std::uint32_t i) noexcept
{
    // A comparison instead of std::fmax, which is a library call here; a NaN is skipped the same.
    float peak = 0;
    for (std::uint32_t c = 0; c < channelCount; ++c) {
        const float magnitude = std::fabs(channels[c][i]);
        if (magnitude > peak)
            peak = magnitude;
    }
    return peak;
}

} // namespace au::dsp
