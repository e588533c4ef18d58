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

    CommonFormat commonFormat() const { return commonFormat_; }
    double sampleRate() const { return sampleRate_; }
    std::uint32_t channelCount() const { return channelCount_; }
    bool isInterleaved() const { return interleaved_; }
    bool isStandard() const { return commonFormat_ == CommonFormat::Float32 && !interleaved_; }

    // Buffers of one block: 1 when interleaved (or mono), else one per channel.
    std::uint32_t bufferCount() const { return interleaved_ ? 1 : channelCount_; }
    // Bytes of one frame within one buffer.
    std::uint32_t bytesPerFrame() const;

    bool operator==(const AudioFormat&) const = default;

private:
    AudioFormat(CommonFormat commonFormat, double sampleRate, std::uint32_t channelCount, bool interleaved)
        : commonFormat_(commonFormat)
        , sampleRate_(sampleRate)
        , channelCount_(channelCount)
        , interleaved_(interleaved)
    {
    }

    CommonFormat commonFormat_;
    double sampleRate_;
    std::uint32_t channelCount_;
    bool interleaved_;
};

} // namespace engine
