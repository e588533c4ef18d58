#include "platform/hal/AudioBufferList.h"

#include <algorithm>
#include <cstring>

namespace hal {

AudioStreamBasicDescription floatFormat(double rate, std::uint32_t channels)
{
    AudioStreamBasicDescription format;
    format.mSampleRate = rate;
    format.mFormatID = kFormatLinearPCM;
    format.mFormatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked;
    format.mBytesPerPacket = 4 * channels;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4 * channels;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}

BufferListStorage::BufferListStorage(
    const std::vector<std::uint32_t>& channelsPerStream, std::uint32_t maxFrames)
    : header_((bufferListSize(std::uint32_t(channelsPerStream.size())) + 7) / 8, 0)
    , maxFrames_(maxFrames)
{
    AudioBufferList* header = list();
    header->mNumberBuffers = std::uint32_t(channelsPerStream.size());
    data_.reserve(channelsPerStream.size());
    for (std::size_t i = 0; i < channelsPerStream.size(); ++i) {
        const std::uint32_t channels = std::max<std::uint32_t>(channelsPerStream[i], 1);
        data_.emplace_back(std::size_t(channels) * maxFrames, 0.0f);
        header->mBuffers[i].mNumberChannels = channelsPerStream[i];
        header->mBuffers[i].mDataByteSize = std::uint32_t(data_.back().size() * sizeof(float));
        header->mBuffers[i].mData = data_.back().data();
    }
}

void BufferListStorage::prepare(std::uint32_t frames)
{
    frames = std::min(frames, maxFrames_);
    AudioBufferList* header = list();
    for (std::uint32_t i = 0; i < header->mNumberBuffers; ++i) {
        const std::uint32_t channels = std::max<std::uint32_t>(header->mBuffers[i].mNumberChannels, 1);
        header->mBuffers[i].mDataByteSize = frames * channels * sizeof(float);
        header->mBuffers[i].mData = data_[i].data();
        std::memset(data_[i].data(), 0, header->mBuffers[i].mDataByteSize);
    }
}

} // namespace hal
