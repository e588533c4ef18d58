/*
 * Feeds generated sine tones through the converter block by block and checks the length, pitch and
 * level of what comes out, and the status each call returns. Input is pulled: convert() calls back
 * for a buffer, and the callback sets a status saying whether it has data or none for now. The
 * callbacks that supply a tone do so once per call, then report no data, which ends the call but
 * keeps the stream open for the next block. Format mismatches must yield an error, and a prepared
 * converter must match a fresh one while running inside a real-time section.
 */
#include "platform/engine/AudioConverter.h"

#include "platform/realtime/Section.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace engine;

namespace {

// Counts rising zero crossings over the settled part of a plane to estimate its frequency.
double frequencyOf(const float* samples, std::uint32_t frames, double rate)
{
    // The first quarter is left out so that the start of the resampled stream does not disturb the
    // estimate.
    const std::uint32_t skip = frames / 4;
    int crossings = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    for (std::uint32_t i = skip + 1; i < frames; ++i) {
        // Strictly below zero before and zero or above after, so a sample that is exactly zero is
        // counted once.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods. At 48000 Hz, 11 crossings spread over 480 frames give 10
    // * 48000 / 480 = 1000 Hz. With fewer than two there is no distance to divide by, and the
    // result is 0.
    return crossings > 1 ? (crossings - 1) * rate / double(last - first) : 0.0;
}

} // namespace

TEST(AudioConverter, ResamplesAStreamBlockByBlockWithoutChangingItsPitch)
{
    const auto in = *AudioFormat::standard(44100.0, 1);
    const auto out = *AudioFormat::standard(48000.0, 1);
    auto converter = AudioConverter::make(in, out);
    ASSERT_TRUE(converter);
    auto block = PCMBuffer::make(in, 4096);
    std::vector<float> result;
    // Counted in cycles and carried from block to block, so the tone has no jump at a block
    // boundary that could pass for a converter fault.
    double phase = 0.0;
    for (int b = 0; b < 8; ++b) {
        for (std::uint32_t i = 0; i < 4096; ++i, phase += 1000.0 / 44100.0)
            block->floatChannelData()[0][i] = float(0.5 * std::sin(2 * std::numbers::pi * phase));
        block->setFrameLength(4096);
        // 4096 * 48000 / 44100 is about 4458.2 frames; the 16 more leave room for a block that
        // comes out slightly longer.
        auto output = PCMBuffer::make(out, 4458 + 16);
        bool given = false;
        const auto status = converter->convert(
            *output, [&](std::uint32_t, AudioConverter::InputStatus& s) -> const PCMBuffer* {
                // The second request within a call is answered with no data for now, so convert()
                // returns what it has and the next call continues the same stream.
                s = given ? AudioConverter::InputStatus::NoDataNow : AudioConverter::InputStatus::HaveData;
                given = true;
                return block.get();
            });
        ASSERT_NE(status, AudioConverter::OutputStatus::Error);
        // Looser than the expected 4458, since a resampler may hold back some frames at the start.
        ASSERT_GT(output->frameLength(), 4000u);
        result.insert(result.end(), output->floatChannelData()[0],
            output->floatChannelData()[0] + output->frameLength());
    }
    // Eight blocks of 4096 frames at 44.1 kHz come out as about as many frames at 48 kHz.
    EXPECT_NEAR(double(result.size()), 8 * 4096 * 48000.0 / 44100.0, 64.0);
    // A resampler that lost or repeated frames at block edges would shift the crossings and move
    // this away from 1000 Hz.
    EXPECT_NEAR(frequencyOf(result.data(), std::uint32_t(result.size()), 48000.0), 1000.0, 2.0);
    float peak = 0.0f;
    for (std::size_t i = result.size() / 4; i < result.size(); ++i)
        peak = std::max(peak, std::fabs(result[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

TEST(AudioConverter, RefusesBuffersOfAnotherFormat)
{
    const auto in = *AudioFormat::standard(96000.0, 4);
    const auto out = *AudioFormat::standard(48000.0, 4);
    auto converter = AudioConverter::make(in, out);
    ASSERT_TRUE(converter);
    // Made in the input format, so the sample rate is the only thing wrong with it.
    auto wrongOutput = PCMBuffer::make(in, 64);
    EXPECT_EQ(converter->convert(*wrongOutput,
                  [](std::uint32_t, AudioConverter::InputStatus& s) {
                      s = AudioConverter::InputStatus::NoDataNow;
                      return static_cast<const PCMBuffer*>(nullptr);
                  }),
        AudioConverter::OutputStatus::Error);
    // This time the output fits and the buffer handed over by the callback has the wrong rate,
    // which can only be noticed during the call.
    auto output = PCMBuffer::make(out, 64);
    auto wrongInput = PCMBuffer::make(out, 64);
    // Filled to its capacity, so the refusal cannot be put down to an empty buffer.
    wrongInput->setFrameLength(64);
    EXPECT_EQ(converter->convert(*output,
                  [&](std::uint32_t, AudioConverter::InputStatus& s) {
                      s = AudioConverter::InputStatus::HaveData;
                      return wrongInput.get();
                  }),
        AudioConverter::OutputStatus::Error);
}

TEST(AudioConverter, InputThatRunsDryEndsTheCallWithWhatWasMade)
{
    const auto format = *AudioFormat::standard(48000.0, 2);
    // Equal formats on both sides, so no resampling is involved.
    auto converter = AudioConverter::make(format, format);
    ASSERT_TRUE(converter);
    auto output = PCMBuffer::make(format, 1024);
    EXPECT_EQ(converter->convert(*output,
                  [](std::uint32_t, AudioConverter::InputStatus& s) {
                      s = AudioConverter::InputStatus::NoDataNow;
                      return static_cast<const PCMBuffer*>(nullptr);
                  }),
        AudioConverter::OutputStatus::InputRanDry);
    EXPECT_EQ(output->frameLength(), 0u);
}

TEST(AudioConverter, APreparedConverterAllocatesNothingAndStartsWhereAFreshOneDoes)
{
    // Each block converts inside a real-time section: the guard stops the test program on any
    // allocation there.
    struct Case {
        double from;
        double to;
        std::uint32_t channels;
    };
    // Rate up, rate down by half, and equal rates.
    const Case cases[] = { { 44100.0, 48000.0, 1 }, { 96000.0, 48000.0, 2 }, { 48000.0, 48000.0, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto in = *AudioFormat::standard(c.from, c.channels);
        const auto out = *AudioFormat::standard(c.to, c.channels);
        auto fresh = AudioConverter::make(in, out);
        auto prepared = AudioConverter::make(in, out);
        ASSERT_TRUE(fresh && prepared);
        // 4096 is the largest input block used below; what the converter needs for it has to be
        // allocated here, before the real-time section.
        ASSERT_TRUE(prepared->prepare(4096));
        auto block = PCMBuffer::make(in, 4096);
        // From 44100 to 48000 this is 4458 + 16 = 4474 frames, from 96000 to 48000 it is 2048 + 16
        // = 2064.
        const std::uint32_t capacity = std::uint32_t(4096 * c.to / c.from) + 16;
        auto freshOut = PCMBuffer::make(out, capacity);
        auto preparedOut = PCMBuffer::make(out, capacity);
        double phase = 0.0;
        for (int b = 0; b < 4; ++b) {
            for (std::uint32_t i = 0; i < 4096; ++i, phase += 440.0 / c.from)
                for (std::uint32_t ch = 0; ch < c.channels; ++ch)
                    block->floatChannelData()[ch][i] = float(0.5 * std::sin(2 * std::numbers::pi * phase));
            block->setFrameLength(4096);
            // Built anew for each block, so the flag starts out false and the new block is
            // offered.
            auto once = [&block, given = false](
                            std::uint32_t, AudioConverter::InputStatus& s) mutable -> const PCMBuffer* {
                s = given ? AudioConverter::InputStatus::NoDataNow : AudioConverter::InputStatus::HaveData;
                given = true;
                return block.get();
            };
            ASSERT_NE(fresh->convert(*freshOut, once), AudioConverter::OutputStatus::Error);
            {
                // Only the prepared converter runs inside the section; the fresh one has made no
                // such preparation and converts before it.
                const realtime::Section section("input block");
                ASSERT_NE(prepared->convert(*preparedOut, once), AudioConverter::OutputStatus::Error);
            }
            // Aligned with the fresh stream, apart from the ringing of the first block's edge.
            ASSERT_NEAR(double(preparedOut->frameLength()), double(freshOut->frameLength()), 2.0);
            const std::uint32_t from = b == 0 ? 64 : 0;
            // The two lengths may differ by up to two frames, so only the frames both have are
            // compared.
            const std::uint32_t frames = std::min(preparedOut->frameLength(), freshOut->frameLength());
            for (std::uint32_t i = from; i < frames; ++i)
                ASSERT_NEAR(preparedOut->floatChannelData()[0][i], freshOut->floatChannelData()[0][i], 0.02)
                    << "block " << b << " frame " << i;
        }
    }
}
