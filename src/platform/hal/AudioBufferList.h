#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hal {

/// The stream format record, 40 bytes.
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    std::uint32_t mFormatID = 0;
    std::uint32_t mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

inline constexpr std::uint32_t kFormatLinearPCM = 0x6C70636D; // 'lpcm'
inline constexpr std::uint32_t kFormatFlagIsFloat = 1u << 0;
inline constexpr std::uint32_t kFormatFlagIsPacked = 1u << 3;
inline constexpr std::uint32_t kFormatFlagIsNonInterleaved = 1u << 5;

/// Interleaved packed 32-bit float at `rate` with `channels` channels.
AudioStreamBasicDescription floatFormat(double rate, std::uint32_t channels);

/// One buffer per stream; the channels of a stream are interleaved within it.
struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    std::uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

/// A variable-length record: `mNumberBuffers` buffers follow, the first one declared here.
struct AudioBufferList {
    std::uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[1];
};

/// Bytes a buffer list with `buffers` buffers takes.
constexpr std::size_t bufferListSize(std::uint32_t buffers)
{
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (buffers == 0 ? 1 : buffers);
}

/// Owns a buffer list and its float sample memory, laid out for fixed per-stream channel counts and a
/// maximum frame count. Made on the control side; the audio side only reads and writes samples.
class BufferListStorage {
public:
    BufferListStorage() = default;
    BufferListStorage(const std::vector<std::uint32_t>& channelsPerStream, std::uint32_t maxFrames);
    BufferListStorage(BufferListStorage&&) = default;
    BufferListStorage& operator=(BufferListStorage&&) = default;
    BufferListStorage(const BufferListStorage&) = delete;
    BufferListStorage& operator=(const BufferListStorage&) = delete;

    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(m_header.data()); }
    const AudioBufferList* list() const { return reinterpret_cast<const AudioBufferList*>(m_header.data()); }
    std::uint32_t bufferCount() const { return list()->mNumberBuffers; }
    float* samples(std::uint32_t buffer) { return static_cast<float*>(list()->mBuffers[buffer].mData); }
    std::uint32_t channels(std::uint32_t buffer) const { return list()->mBuffers[buffer].mNumberChannels; }

    /// Audio thread safe: sets every buffer's byte size for `frames` frames and zeroes the samples.
    void prepare(std::uint32_t frames);

private:
    std::vector<std::uint64_t> m_header = std::vector<std::uint64_t>(4, 0);
    std::vector<std::vector<float>> m_data;
    std::uint32_t m_maxFrames = 0;
};

/// Timing of one I/O cycle: the device's sample time and the host time in nanoseconds.
struct AudioTimeStamp {
    double mSampleTime = 0;
    std::uint64_t mHostTime = 0;
    double mRateScalar = 1.0;
};

} // namespace hal
