#pragma once

#include "platform/engine/AudioBufferList.h"
#include "platform/engine/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A block of PCM audio in one format: storage for frameCapacity frames, of which the first
// frameLength are valid. Storage is allocated once, zeroed, by make(); nothing allocates after,
// so a prepared buffer may be filled on a render thread. Not thread-safe: one thread at a time.
class PCMBuffer {
public:
    // None when the capacity is 0 or the storage would exceed 1 GiB.
    static std::unique_ptr<PCMBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    PCMBuffer(const PCMBuffer&) = delete;
    PCMBuffer& operator=(const PCMBuffer&) = delete;

    const AudioFormat& format() const { return m_format; }
    std::uint32_t frameCapacity() const { return m_frameCapacity; }
    std::uint32_t frameLength() const { return m_frameLength; }
    // False (and no change) when the length exceeds the capacity.
    bool setFrameLength(std::uint32_t frames);

    // One pointer per buffer (format().bufferCount()); none unless the encoding matches.
    float* const* floatChannelData() const;
    double* const* doubleChannelData() const;
    std::int16_t* const* int16ChannelData() const;
    std::int32_t* const* int32ChannelData() const;
    // Samples between one frame and the next within a buffer (the channel count when
    // interleaved, else 1).
    std::uint32_t stride() const { return m_format.isInterleaved() ? m_format.channelCount() : 1; }

    // The buffers with their byte sizes for frameLength frames.
    const AudioBufferList& audioBufferList() const;
    // Writable buffers sized for the whole capacity; set frameLength after filling them.
    AudioBufferList& mutableAudioBufferList();

    // Zeroes every sample of the capacity (frameLength is left as it is).
    void clear();

private:
    PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity);
    void updateByteSizes(std::uint32_t frames) const;

    AudioFormat m_format;
    std::uint32_t m_frameCapacity;
    std::uint32_t m_frameLength = 0;
    std::vector<std::byte> m_storage;
    std::vector<void*> m_channels;
    mutable std::vector<AudioBuffer> m_buffers;
    mutable AudioBufferList m_list;
};

} // namespace engine
