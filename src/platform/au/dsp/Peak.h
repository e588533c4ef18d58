#pragma once

#include <cmath>
#include <cstdint>

namespace au::dsp {

// The largest magnitude of frame `i` across channels: one detector for all channels keeps the
// stereo image from wandering.
inline float framePeak(const float* const* channels, std::uint32_t channelCount, std::uint32_t i) noexcept
{
    float peak = 0;
    for (std::uint32_t c = 0; c < channelCount; ++c)
        peak = std::fmax(peak, std::fabs(channels[c][i]));
    return peak;
}

} // namespace au::dsp
