// A process's or an input's sine is the sine of its time, frame for frame, whatever the block's
// length and however long the world has run.

#include "platform/hal/Generator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

struct SineCase {
    double frequency;
    double start; // seconds
    std::uint32_t frames;
};

class SineBlocks : public ::testing::TestWithParam<SineCase> { };

TEST_P(SineBlocks, EveryFrameIsTheSineOfItsTimeAddedToBothSides)
{
    const SineCase c = GetParam();
    const auto generator = hal::makeGenerator(hal::SineSignal { c.frequency, 0.5 });
    const double step = 1.0 / 48000.0;
    std::vector<float> stereo(std::size_t(c.frames) * 2, 0.25f);
    generator->addStereo(c.start, step, c.frames, 0.5f, stereo.data());
    for (std::uint32_t i = 0; i < c.frames; ++i) {
        SCOPED_TRACE(i);
        const double cycles = c.frequency * (c.start + step * double(i));
        const double expected
            = 0.25 + 0.25 * std::sin(2.0 * std::numbers::pi * (cycles - std::floor(cycles)));
        EXPECT_NEAR(stereo[2 * i], expected, 1e-6);
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SineBlocks,
    ::testing::Values(SineCase { 440.0, 0.0, 512 }, SineCase { 997.0, 0.25, 1 }, SineCase { 997.0, 0.25, 3 },
        SineCase { 1760.0, 3.5, 1021 }, SineCase { 19000.0, 12.0, 4096 },
        // A day into the world: the whole cycles dropped first keep the phase.
        SineCase { 220.0, 86400.123, 515 }));

} // namespace
