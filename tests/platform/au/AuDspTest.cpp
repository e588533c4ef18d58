/*
 * Checks the filter, delay and level helpers against results found in a simpler way: one sample at
 * a time, by counting writes, or from known decibel values. Input comes from a fixed seed or from
 * literals, so each run compares the same numbers.
 */
#include "platform/au/dsp/Biquad.h"
#include "platform/au/dsp/Decibels.h"
#include "platform/au/dsp/DelayLine.h"
#include "platform/au/dsp/Peak.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace au::dsp {
namespace {

// A different, non-repeating signal on every plane.
std::vector<std::vector<float>> noisyPlanes(std::uint32_t count, std::uint32_t frames)
{
    std::vector<std::vector<float>> planes(count, std::vector<float>(frames));
    std::uint32_t seed = 12345;
    for (auto& plane : planes)
        for (auto& sample : plane) {
            // A linear congruential generator modulo 2^32, whose state runs on from plane to plane
            // and so makes them differ. Its low bits repeat soonest and are shifted out; the 24
            // bits left fit a float exactly and map to [-1, 1).
            seed = seed * 1664525u + 1013904223u;
            sample = float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        }
    return planes;
}

// The block filter must give exactly what one sample at a time gives, whatever the channel count
// (an odd one leaves a plane without a partner) and however the stream is cut into blocks.
TEST(BiquadPlanes, FilterExactlyAsSampleBySampleForAnyChannelCountAndBlockSize)
{
    const auto coefficients = BiquadCoefficients::peaking(48000, 1000, 9, 0.7);
    constexpr std::uint32_t kFrames = 1500;
    for (const std::uint32_t count : { 1u, 2u, 3u, 8u }) {
        for (const std::uint32_t block : { 1u, 7u, 512u }) {
            SCOPED_TRACE(testing::Message() << count << " planes, blocks of " << block);
            auto expected = noisyPlanes(count, kFrames);
            // Copied before the reference pass overwrites its own input.
            auto actual = expected;
            std::vector<BiquadState> reference(count);
            for (std::uint32_t c = 0; c < count; ++c)
                for (auto& sample : expected[c])
                    sample = reference[c].process(coefficients, sample);

            // Kept outside the block loop, since each plane's filter memory has to carry over the
            // cut between blocks.
            std::vector<BiquadState> states(count);
            // The last block may be short: 1500 frames in blocks of 512 end with one of 476.
            for (std::uint32_t at = 0; at < kFrames; at += block) {
                std::vector<float*> planes;
                for (auto& plane : actual)
                    planes.push_back(plane.data() + at);
                filterPlanes(
                    coefficients, states.data(), planes.data(), count, std::min(block, kFrames - at));
            }
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(DelayLineReads, EveryDelayUpToTheLinesLengthGivesTheSampleWrittenThatManyWritesAgo)
{
    constexpr std::size_t kMaximum = 5;
    DelayLine line;
    line.resize(kMaximum);
    // Past several wraps of the ring, every delay from 1 to the full line is checked.
    for (int written = 1; written <= 40; ++written) {
        line.write(float(written));
        for (std::size_t delay = 1; delay <= kMaximum + 1; ++delay) {
            // A delay of 1 is the newest write. After 3 writes, delay 3 gives 3 - 3 + 1 = 1, while
            // delay 4 reaches back before the first write and gives silence.
            const int expected = written - int(delay) + 1;
            EXPECT_EQ(line.read(delay), expected > 0 ? float(expected) : 0.0f)
                << "delay " << delay << " after " << written << " writes";
        }
    }
    // Here the delay counts from 0, one less than in read: with 42 just put in, a delay of 5 gives
    // 42 - 5 = 37.
    EXPECT_EQ(line.process(41.0f, 0), 41.0f);
    EXPECT_EQ(line.process(42.0f, kMaximum), 37.0f);
}

TEST(LevelRules, ANaNNeitherWinsAPeakNorEscapesTheDecibelFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[] = { 0.25f, nan };
    const float b[] = { -0.5f, 0.125f };
    const float* planes[] = { a, b };
    EXPECT_EQ(framePeak(planes, 2, 0), 0.5f);
    EXPECT_EQ(framePeak(planes, 2, 1), 0.125f);
    // With NaN as the only sample, the peak stays at 0.
    EXPECT_EQ(framePeak(planes, 1, 1), 0.0f);

    // NaN compares false with everything, so the operand order of a clamp decides whether it gets
    // through.
    EXPECT_FLOAT_EQ(gainToDecibels(nan), -180.0f);
    EXPECT_FLOAT_EQ(gainToDecibels(0.0f), -180.0f);
    EXPECT_NEAR(gainToDecibels(0.5f), -6.0206f, 1e-4);
}

} // namespace
} // namespace au::dsp
