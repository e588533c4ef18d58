/*
 * Checks that a latency breakdown adds its two frame counts, divides by the sample rate and adds
 * the seconds given separately, and that equality compares the values.
 */
#include "audio/LatencyBreakdown.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using olbrix::LatencyBreakdown;

TEST(LatencyBreakdown, TotalsInSecondsAndMilliseconds)
{
    struct Case {
        LatencyBreakdown breakdown;
        double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first case is 960 / 48000 + 0.002 = 0.022 s. A zero, negative or NaN rate gives 0 in
    // total, dropping even the 0.5 s part.
    const Case cases[] = {
        { { 960, 0, 0.002, 48000.0 }, 0.022 },
        { { 480, 0, 0.005, 48000.0 }, 0.015 },
        { { 480, 480, 0.0, 48000.0 }, 0.020 },
        { { 960, 0, 0.002, 0.0 }, 0.0 },
        { { 960, 7, 0.5, -48000.0 }, 0.0 },
        { { 960, 7, 0.5, nan }, 0.0 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.breakdown.totalSeconds(), c.seconds, 1e-12) << c.breakdown.sampleRate;
        EXPECT_NEAR(c.breakdown.totalMilliseconds(), c.seconds * 1000.0, 1e-9);
    }
}

TEST(LatencyBreakdown, BufferedFramesAndEquality)
{
    const LatencyBreakdown a { 960, 64, 0.002, 48000.0 };
    EXPECT_EQ(a.bufferedFrames(), 1024);
    EXPECT_EQ(a, (LatencyBreakdown { 960, 64, 0.002, 48000.0 }));
    EXPECT_NE(a, (LatencyBreakdown { 960, 64, 0.003, 48000.0 }));
}
