/*
 * Checks a format's values before building it and derives frame sizes from sample type and layout.
 */
#include "platform/engine/AudioFormat.h"

#include <cmath>

namespace engine {

std::uint32_t bytesPerSample(CommonFormat format)
{
    switch (format) {
    case CommonFormat::Float32:
        return 4;
    case CommonFormat::Float64:
        return 8;
    case CommonFormat::Int16:
        return 2;
    case CommonFormat::Int32:
        return 4;
    }
    return 4;
}

std::optional<AudioFormat> AudioFormat::make(
    CommonFormat commonFormat, double sampleRate, std::uint32_t channelCount, bool interleaved)
{
    // NaN compares false with everything, so the `<= 0.0` test alone would let it through.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0 || channelCount == 0 || channelCount > kMaxChannels)
        return std::nullopt;
    return AudioFormat(commonFormat, sampleRate, channelCount, interleaved);
}

std::optional<AudioFormat> AudioFormat::standard(double sampleRate, std::uint32_t channelCount)
{
    return make(CommonFormat::Float32, sampleRate, channelCount, false);
}

std::uint32_t AudioFormat::bytesPerFrame() const
{
    // Non-interleaved frames count one channel's sample: stereo Float32 gives 4 * 2 = 8 bytes
    // interleaved, 4 otherwise.
    return bytesPerSample(m_commonFormat) * (m_interleaved ? m_channelCount : 1);
}

} // namespace engine
