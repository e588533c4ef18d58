/*
 * Pins down the sine samples that render writes as interleaved floats. The generator carries its
 * phase from one call to the next, so the tests compare split and whole renders, skipped frames
 * and a tone above the sample rate, and expect negative counts to end the process.
 */
#include "audio/ToneGenerator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using olbrix::ToneGenerator;

TEST(ToneGenerator, FirstFrameIsZeroAndSecondIsOneStepInAllChannels)
{
    ToneGenerator tone(1000.0, 0.4f, 48000.0);
    // Filled with -1 so that a sample left unwritten cannot pass for the zero of the first frame.
    std::vector<float> out(2 * 2, -1.0f);
    tone.render(2, 2, out.data());
    // The comparison below is exact, so the rounding order matters: sine in double, narrowed to
    // float, then scaled.
    const float second = 0.4f * static_cast<float>(std::sin(6.283185307179586 * 1000.0 / 48000.0));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], second);
    EXPECT_EQ(out[3], second);
}

TEST(ToneGenerator, ConsecutiveBlocksEqualOneLongBlock)
{
    ToneGenerator split(1000.0, 0.4f, 48000.0);
    ToneGenerator whole(1000.0, 0.4f, 48000.0);
    std::vector<float> a(480 * 2), b(480 * 2);
    split.render(240, 2, a.data());
    // The offset counts samples, not frames: 240 frames of two channels are 480 floats.
    split.render(240, 2, a.data() + 240 * 2);
    whole.render(480, 2, b.data());
    EXPECT_EQ(a, b);
    // 480 frames of a 1 kHz tone at 48 kHz are ten whole periods: frame 48 starts a new one.
    EXPECT_NEAR(b[48 * 2], 0.0f, 1e-6f);
    // Frame 12 is a quarter of the 48-frame period, where the sine peaks at the amplitude.
    EXPECT_NEAR(b[12 * 2], 0.4f, 1e-6f);
}

TEST(ToneGenerator, ZeroFramesKeepsPhaseAndZeroChannelsAdvancesIt)
{
    ToneGenerator reference(1000.0, 0.4f, 48000.0);
    ToneGenerator probe(1000.0, 0.4f, 48000.0);
    float untouched = 7.0f;
    probe.render(0, 2, &untouched);
    EXPECT_EQ(untouched, 7.0f);

    // Five frames without channels write nothing, hence the null buffer, yet the next frame must
    // equal the reference's sixth.
    probe.render(5, 0, nullptr);
    std::vector<float> skipped(5), expected(1), got(1);
    reference.render(5, 1, skipped.data());
    reference.render(1, 1, expected.data());
    probe.render(1, 1, got.data());
    EXPECT_EQ(got, expected);
}

TEST(ToneGenerator, ToneAboveSampleRateStaysBoundedAndCorrect)
{
    // 1.5 × the sample rate aliases to half the rate's step: the samples must still be the sine
    // of the true phase, however long the generator runs.
    ToneGenerator tone(72000.0, 1.0f, 48000.0);
    std::vector<float> out(200000);
    tone.render(static_cast<std::int64_t>(out.size()), 1, out.data());
    const double increment = 72000.0 * 6.283185307179586 / 48000.0;
    // The stride compares 21 frames, the last being 199460, late enough for a drifting phase to
    // show.
    for (std::size_t i = 0; i < out.size(); i += 9973)
        EXPECT_NEAR(out[i], std::sin(std::fmod(increment * static_cast<double>(i), 6.283185307179586)), 1e-4)
            << "frame " << i;
}

TEST(ToneGeneratorDeathTest, NegativeCountsStopTheProcess)
{
    ToneGenerator tone(1000.0, 0.4f, 48000.0);
    float sample = 0;
    // The death check runs the call in a child process, so the same generator serves the next one.
    EXPECT_DEATH(tone.render(-1, 1, &sample), "negative count");
    EXPECT_DEATH(tone.render(1, -1, &sample), "negative count");
}
