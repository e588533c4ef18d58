/*
 * Checks signal measuring helpers against inputs whose answers can be worked out by hand. A
 * generated sine gives a known level, frequency and phase; tests then cut, repeat or silence parts
 * of it and expect the helpers to find those places. The delay test uses repeatable noise instead,
 * since a sine would match itself again at each whole period.
 */
#include "support/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

std::vector<float> sine(
    double frequency, double rate, std::size_t frames, double level = 0.5, double phase = 0)
{
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = float(level * std::sin(2 * std::numbers::pi * frequency * double(i) / rate + phase));
    return out;
}

TEST(SignalAnalysis, LevelsOfASine)
{
    const auto tone = sine(1000, 48000, 48000);
    EXPECT_NEAR(olbrix::test::peak(tone), 0.5, 1e-3);
    EXPECT_NEAR(olbrix::test::rms(tone), 0.5 / std::sqrt(2.0), 1e-3);
    // 0.5 / sqrt(2) is 0.3536, and 20 * log10(0.3536) is -9.03 dB.
    EXPECT_NEAR(olbrix::test::rmsDbfs(tone), -9.03, 0.02);
    EXPECT_TRUE(std::isinf(olbrix::test::rmsDbfs(std::vector<float>(10, 0.0f))));
}

TEST(SignalAnalysis, FrequencyAndToneAmplitude)
{
    for (double f : { 220.0, 440.0, 997.0, 5000.0 }) {
        const auto tone = sine(f, 44100, 44100);
        EXPECT_NEAR(olbrix::test::estimateFrequency(tone, 44100), f, f * 1e-4);
        EXPECT_NEAR(olbrix::test::toneAmplitude(tone, 44100, f), 0.5, 0.01);
        EXPECT_LT(olbrix::test::toneAmplitude(tone, 44100, f * 1.5), 0.01);
    }
    EXPECT_EQ(olbrix::test::estimateFrequency(std::vector<float>(100, 0.0f), 48000), 0);
}

TEST(SignalAnalysis, DiscontinuitiesAreCountedOncePerJump)
{
    auto tone = sine(1000, 48000, 48000);
    EXPECT_EQ(olbrix::test::countDiscontinuities(tone), 0);
    // Cut 17 samples out twice, and repeat a stretch once.
    tone.erase(tone.begin() + 10000, tone.begin() + 10017);
    // One period is 48 samples, so losing 17 shifts the phase by about 128 degrees; losing 48
    // would join up without a jump.
    tone.erase(tone.begin() + 30000, tone.begin() + 30017);
    tone.insert(tone.begin() + 20000, tone.begin() + 19990, tone.begin() + 20000);
    EXPECT_EQ(olbrix::test::countDiscontinuities(tone), 3);
}

// Two takes of one tone broken apart and together: the breaks one has that the other has not.
TEST(SignalAnalysis, BreaksApartAreTheOnesTheOtherTakeHasNot)
{
    const auto tone = sine(1000, 48000, 48000);
    auto program = tone;
    auto output = tone;
    for (const std::size_t at : { 9010u, 30010u })
        std::fill_n(program.begin() + long(at), 256, 0.0f);
    for (const std::size_t at : { 9010u, 20010u, 30110u })
        std::fill_n(output.begin() + long(at), 256, 0.0f);
    // Each 256-sample gap makes two breaks: 9010, 9266, 30010 and 30266 in the program; 9010,
    // 9266, 20010, 20266, 30110 and 30366 in the output.
    const auto programBreaks = olbrix::test::sineDiscontinuities(program, 48000, 1000);
    const auto outputBreaks = olbrix::test::sineDiscontinuities(output, 48000, 1000);
    EXPECT_EQ(int(outputBreaks.size()), olbrix::test::countSineDiscontinuities(output, 48000, 1000));
    ASSERT_EQ(outputBreaks.size(), 6u); // where each gap begins and ends
    EXPECT_EQ(outputBreaks.front(), 9010u);
    EXPECT_EQ(olbrix::test::breaksApart(outputBreaks, programBreaks, 512),
        (std::vector<std::size_t> { 20010, 20266 }));
    // The last gaps start 100 samples apart. A tolerance of 512 pairs them, but 50 does not, so
    // 30110 and 30366 join the two breaks around 20010.
    EXPECT_EQ(olbrix::test::breaksApart(outputBreaks, programBreaks, 50).size(), 4u);
    EXPECT_TRUE(olbrix::test::breaksApart(programBreaks, outputBreaks, 512).empty());
    EXPECT_TRUE(olbrix::test::breaksApart({}, programBreaks, 512).empty());
}

TEST(SignalAnalysis, CrossCorrelationFindsTheDelay)
{
    std::vector<float> noise(4000);
    unsigned state = 1;
    for (auto& s : noise) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the int is not negative; the remainder is 0 to 2000 and the
        // sample lies in -1 to 1.
        s = float(int(state >> 8) % 2001 - 1000) / 1000.0f;
    }
    std::vector<float> delayed(noise.size(), 0.0f);
    for (std::size_t i = 37; i < noise.size(); ++i)
        delayed[i] = noise[i - 37];
    // The lag is positive when the second signal is the later one.
    EXPECT_EQ(olbrix::test::crossCorrelationLag(noise, delayed, 100), 37);
    EXPECT_EQ(olbrix::test::crossCorrelationLag(delayed, noise, 100), -37);
}

TEST(SignalAnalysis, ChannelPicksEveryNthSample)
{
    const std::vector<float> interleaved { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(olbrix::test::channel(interleaved, 2, 1), (std::vector<float> { 2, 4, 6 }));
    EXPECT_TRUE(olbrix::test::channel(interleaved, 2, 2).empty());
}

} // namespace
