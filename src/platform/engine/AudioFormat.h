#pragma once

#include <cstdint>
#include <optional>

namespace engine {

// Sample encodings a format can carry.
enum class CommonFormat { Float32, Float64, Int16, Int32 };

// Bytes of one sample of the encoding.
std::uint32_t bytesPerSample(CommonFormat format);

// A PCM stream format: encoding, rate, channel count, and whether channels share one buffer
// (interleaved) or each have their own. A plain value; safe to copy to any thread.
class AudioFormat {
public:
    static constexpr std::uint32_t kMaxChannels = 64;

    // None when the rate is not a positive finite number or the channel count is 0 or above
    // kMaxChannels.
    static std::optional<AudioFormat> make(
        CommonFormat commonFormat, double sampleRate, std::uint32_t channelCount, bool interleaved);

    // The engine's standard format: 32-bit float, one buffer per channel.
    static std::optional<AudioFormat> standard(double sampleRate, std::uint32_t channelCount);

    CommonFormat commonFormat() const { return m_commonFormat; }
    double sampleRate() const { return m_sampleRate; }
    std::uint32_t channelCount() const { return m_channelCount; }
    bool isInterleaved() const { return m_interleaved; }
    bool isStandard() const { return m_commonFormat == CommonFormat::Float32 && !m_interleaved; }

    // Buffers of one block: 1 when interleaved (or mono), else one per channel.
    std::uint32_t bufferCount() const { return m_interleaved ? 1 : m_channelCount; }
    // Bytes of one frame within one buffer.
    std::uint32_t bytesPerFrame() const;

    bool operator==(const AudioFormat&) const = default;

private:
    AudioFormat(CommonFormat commonFormat, double sampleRate, std::uint32_t channelCount, bool interleaved)
        : m_commonFormat(commonFormat)
        , m_sampleRate(sampleRate)
        , m_channelCount(channelCount)
        , m_interleaved(interleaved)
    {
    }

    CommonFormat m_commonFormat;
    double m_sampleRate;
    std::uint32_t m_channelCount;
    bool m_interleaved;
};

} // namespace engine
