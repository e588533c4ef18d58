/*
 * Lays out one block of PCM as a single zeroed allocation, with a pointer and an AudioBuffer for
 * each buffer of the format. make() checks the size, the constructor slices the storage, and the
 * typed accessors hand out the same pointers when the encoding matches. The two buffer-list
 * getters share one list and rewrite its byte sizes before returning it, so the latest call
 * decides what an earlier reference shows.
 */
#include "platform/engine/PCMBuffer.h"

#include <cstring>

namespace engine {

namespace {
constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 30;
}

std::unique_ptr<PCMBuffer> PCMBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity)
{
    if (frameCapacity == 0)
        return nullptr;
    // Widened to 64 bits before multiplying, so a huge capacity does not wrap at 32 bits and slip
    // under the limit; 48000 frames of 4 bytes in 2 buffers make 384000.
    const std::uint64_t bytes = std::uint64_t(frameCapacity) * format.bytesPerFrame() * format.bufferCount();
    if (bytes > kMaxBytes)
        return nullptr;
    return std::unique_ptr<PCMBuffer>(new PCMBuffer(format, frameCapacity));
}

PCMBuffer::PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : m_format(format)
    , m_frameCapacity(frameCapacity)
{
    const std::size_t bufferBytes = std::size_t(frameCapacity) * format.bytesPerFrame();
    m_storage.assign(bufferBytes * format.bufferCount(), std::byte { 0 });
    const std::uint32_t channelsPerBuffer = format.isInterleaved() ? format.channelCount() : 1;
    for (std::uint32_t i = 0; i < format.bufferCount(); ++i) {
        void* data = m_storage.data() + i * bufferBytes;
        m_channels.push_back(data);
        m_buffers.push_back(AudioBuffer { channelsPerBuffer, 0, data });
    }
    m_list.numberBuffers = static_cast<std::uint32_t>(m_buffers.size());
    // Taken only after the loop, because push_back may move the array the list points to.
    m_list.buffers = m_buffers.data();
}

bool PCMBuffer::setFrameLength(std::uint32_t frames)
{
    if (frames > m_frameCapacity)
        return false;
    m_frameLength = frames;
    updateByteSizes(frames);
    return true;
}

void PCMBuffer::updateByteSizes(std::uint32_t frames) const
{
    for (auto& buffer : m_buffers)
        buffer.dataByteSize = frames * m_format.bytesPerFrame();
}

const AudioBufferList& PCMBuffer::audioBufferList() const
{
    updateByteSizes(m_frameLength);
    return m_list;
}

AudioBufferList& PCMBuffer::mutableAudioBufferList()
{
    // Full capacity, so a writer sees all the room even while m_frameLength is still 0.
    updateByteSizes(m_frameCapacity);
    return m_list;
}

float* const* PCMBuffer::floatChannelData() const
{
    return m_format.commonFormat() == CommonFormat::Float32
        ? reinterpret_cast<float* const*>(m_channels.data())
        : nullptr;
}

double* const* PCMBuffer::doubleChannelData() const
{
    return m_format.commonFormat() == CommonFormat::Float64
        ? reinterpret_cast<double* const*>(m_channels.data())
        : nullptr;
}

std::int16_t* const* PCMBuffer::int16ChannelData() const
{
    return m_format.commonFormat() == CommonFormat::Int16
        ? reinterpret_cast<std::int16_t* const*>(m_channels.data())
        : nullptr;
}

std::int32_t* const* PCMBuffer::int32ChannelData() const
{
    return m_format.commonFormat() == CommonFormat::Int32
        ? reinterpret_cast<std::int32_t* const*>(m_channels.data())
        : nullptr;
}

void PCMBuffer::clear()
{
    std::memset(m_storage.data(), 0, m_storage.size());
}

} // namespace engine
