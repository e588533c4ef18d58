/*
 * Checks how audio formats describe their memory and how a PCM buffer lays it out. The format
 * cases fix what is refused and how interleaving changes buffer count and frame size. The buffer
 * cases build on valid formats and check the planes, the byte sizes reported in the buffer list
 * and the capacity limits.
 */
#include "platform/engine/PCMBuffer.h"

#include <gtest/gtest.h>
#include <limits>

using engine::AudioFormat;
using engine::CommonFormat;
using engine::PCMBuffer;

TEST(AudioFormat, RefusesRatesAndChannelCountsNoStreamCanHave)
{
    EXPECT_FALSE(AudioFormat::standard(0.0, 2));
    EXPECT_FALSE(AudioFormat::standard(-48000.0, 2));
    EXPECT_FALSE(AudioFormat::standard(48000.0, 0));
    EXPECT_FALSE(AudioFormat::standard(48000.0, AudioFormat::kMaxChannels + 1));
    EXPECT_FALSE(AudioFormat::standard(std::numeric_limits<double>::infinity(), 2));
    const auto standard = AudioFormat::standard(48000.0, 2);
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->isStandard());
    EXPECT_EQ(standard->bufferCount(), 2u);
    // The planes are separate, so a frame is one 4-byte float per buffer, whatever the channel
    // count.
    EXPECT_EQ(standard->bytesPerFrame(), 4u);
}

TEST(AudioFormat, InterleavedFormatsKeepEveryChannelInOneBuffer)
{
    const auto format = AudioFormat::make(CommonFormat::Int16, 44100.0, 4, true);
    ASSERT_TRUE(format);
    EXPECT_FALSE(format->isStandard());
    EXPECT_EQ(format->bufferCount(), 1u);
    // All four channels share the frame: 4 × 2 bytes = 8.
    EXPECT_EQ(format->bytesPerFrame(), 8u);
}

TEST(PCMBuffer, StandardBufferHasOneZeroedPlanePerChannel)
{
    auto buffer = PCMBuffer::make(*AudioFormat::standard(48000.0, 2), 512);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->frameLength(), 0u);
    ASSERT_NE(buffer->floatChannelData(), nullptr);
    EXPECT_EQ(buffer->int16ChannelData(), nullptr);
    EXPECT_EQ(buffer->stride(), 1u);
    float* left = buffer->floatChannelData()[0];
    float* right = buffer->floatChannelData()[1];
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
    // The planes do not overlap.
    left[511] = 1.0f;
    EXPECT_EQ(right[0], 0.0f);
}

TEST(PCMBuffer, ByteSizesFollowTheFrameLength)
{
    auto buffer = PCMBuffer::make(*AudioFormat::make(CommonFormat::Float32, 48000.0, 2, true), 256);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->stride(), 2u);
    // Before a length is set, the mutable list spans the whole capacity, 256 frames, so that a
    // writer can fill it.
    EXPECT_EQ(buffer->mutableAudioBufferList().buffers[0].dataByteSize, 256u * 8u);
    ASSERT_TRUE(buffer->setFrameLength(100));
    const auto& list = buffer->audioBufferList();
    ASSERT_EQ(list.numberBuffers, 1u);
    EXPECT_EQ(list.buffers[0].numberChannels, 2u);
    EXPECT_EQ(list.buffers[0].dataByteSize, 100u * 8u);
    EXPECT_FALSE(buffer->setFrameLength(257));
    // A refused length changes nothing: 257 exceeds the capacity of 256, and the earlier 100
    // stays.
    EXPECT_EQ(buffer->frameLength(), 100u);
}

TEST(PCMBuffer, RefusesEmptyAndHugeCapacities)
{
    const auto format = *AudioFormat::standard(48000.0, 2);
    EXPECT_FALSE(PCMBuffer::make(format, 0));
    // At 4 bytes a frame this many frames need about 16 GiB per plane, a byte count that does not
    // fit in 32 bits.
    EXPECT_FALSE(PCMBuffer::make(format, 0xFFFFFFFFu));
}
