/*
 * Builds the interleaved float format record and a buffer list that owns its sample memory. The
 * constructor does the allocating, sized for the maximum frame count, and points each buffer at
 * its own vector. prepare() then only rewrites sizes and pointers and clears samples within that
 * memory, so it can run each cycle without allocating.
 */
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
    // One packet is one frame, so both byte counts agree: 2 channels give 8 bytes.
    format.mBytesPerPacket = 4 * channels;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4 * channels;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}

// The header is rounded up to whole 64-bit words, which keeps the mData pointers aligned: with
// 8-byte pointers two streams take 8 + 2 * 16 = 40 bytes, 5 words.
BufferListStorage::BufferListStorage(
    const std::vector<std::uint32_t>& channelsPerStream, std::uint32_t maxFrames)
    : m_header((bufferListSize(std::uint32_t(channelsPerStream.size())) + 7) / 8, 0)
    , m_maxFrames(maxFrames)
{
    AudioBufferList* header = list();
    header->mNumberBuffers = std::uint32_t(channelsPerStream.size());
    m_data.reserve(channelsPerStream.size());
    for (std::size_t i = 0; i < channelsPerStream.size(); ++i) {
        // A stream of zero channels still gets one channel of memory, though its record keeps the
        // zero; prepare() applies the same minimum.
        const std::uint32_t channels = std::max<std::uint32_t>(channelsPerStream[i], 1);
        m_data.emplace_back(std::size_t(channels) * maxFrames, 0.0f);
        header->mBuffers[i].mNumberChannels = channelsPerStream[i];
        header->mBuffers[i].mDataByteSize = std::uint32_t(m_data.back().size() * sizeof(float));
        header->mBuffers[i].mData = m_data.back().data();
    }
}

void BufferListStorage::prepare(std::uint32_t frames)
{
    // The vectors hold m_maxFrames frames; a larger request would make the memset run past their
    // end.
    frames = std::min(frames, m_maxFrames);
    AudioBufferList* header = list();
    for (std::uint32_t i = 0; i < header->mNumberBuffers; ++i) {
        const std::uint32_t channels = std::max<std::uint32_t>(header->mBuffers[i].mNumberChannels, 1);
        header->mBuffers[i].mDataByteSize = std::uint32_t(std::size_t { frames } * channels * sizeof(float));
        header->mBuffers[i].mData = m_data[i].data();
        std::memset(m_data[i].data(), 0, header->mBuffers[i].mDataByteSize);
    }
}

} // namespace hal
