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
    const std::uint64_t bytes = std::uint64_t(frameCapacity) * format.bytesPerFrame() * format.bufferCount();
    if (bytes > kMaxBytes)
        return nullptr;
    return std::unique_ptr<PCMBuffer>(new PCMBuffer(format, frameCapacity));
}

PCMBuffer::PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : format_(format)
    , frameCapacity_(frameCapacity)
{
    const std::size_t bufferBytes = std::size_t(frameCapacity) * format.bytesPerFrame();
    storage_.assign(bufferBytes * format.bufferCount(), std::byte { 0 });
    const std::uint32_t channelsPerBuffer = format.isInterleaved() ? format.channelCount() : 1;
    for (std::uint32_t i = 0; i < format.bufferCount(); ++i) {
        void* data = storage_.data() + i * bufferBytes;
        channels_.push_back(data);
        buffers_.push_back(AudioBuffer { channelsPerBuffer, 0, data });
    }
    list_.numberBuffers = static_cast<std::uint32_t>(buffers_.size());
    list_.buffers = buffers_.data();
}

bool PCMBuffer::setFrameLength(std::uint32_t frames)
{
    if (frames > frameCapacity_)
        return false;
    frameLength_ = frames;
    updateByteSizes(frames);
    return true;
}

void PCMBuffer::updateByteSizes(std::uint32_t frames) const
{
    for (auto& buffer : buffers_)
        buffer.dataByteSize = frames * format_.bytesPerFrame();
}

const AudioBufferList& PCMBuffer::audioBufferList() const
{
    updateByteSizes(frameLength_);
    return list_;
}

AudioBufferList& PCMBuffer::mutableAudioBufferList()
{
    updateByteSizes(frameCapacity_);
    return list_;
}

float* const* PCMBuffer::floatChannelData() const
{
    return format_.commonFormat() == CommonFormat::Float32 ? reinterpret_cast<float* const*>(channels_.data())
                                                           : nullptr;
}

double* const* PCMBuffer::doubleChannelData() const
{
    return format_.commonFormat() == CommonFormat::Float64
        ? reinterpret_cast<double* const*>(channels_.data())
        : nullptr;
}

std::int16_t* const* PCMBuffer::int16ChannelData() const
{
    return format_.commonFormat() == CommonFormat::Int16
        ? reinterpret_cast<std::int16_t* const*>(channels_.data())
        : nullptr;
}

std::int32_t* const* PCMBuffer::int32ChannelData() const
{
    return format_.commonFormat() == CommonFormat::Int32
        ? reinterpret_cast<std::int32_t* const*>(channels_.data())
        : nullptr;
}

void PCMBuffer::clear()
{
    std::memset(storage_.data(), 0, storage_.size());
}

} // namespace engine
