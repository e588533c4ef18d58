/*
 * Steps a GateRamp frame by frame and checks that its gain moves by at most 1/rampFrames per call
 * to next(), lands exactly on target and then stays there. Changing target in mid-ramp continues
 * from current instead of jumping.
 */
#include "audio/GateRamp.h"

#include <gtest/gtest.h>

using olbrix::GateRamp;

TEST(GateRamp, FullSwingTakesExactlyRampFramesAndSettles)
{
    GateRamp ramp(1.0f, 384);
    EXPECT_TRUE(ramp.isSettled());
    ramp.target = 0.0f;
    EXPECT_FLOAT_EQ(ramp.next(), 1.0f - 1.0f / 384.0f);
    // The call above was step 1 and this loop makes steps 2 to 383, so the exact zero below falls
    // on step 384.
    for (int i = 2; i < 384; ++i)
        EXPECT_GT(ramp.next(), 0.0f) << "step " << i;
    EXPECT_EQ(ramp.next(), 0.0f);
    EXPECT_TRUE(ramp.isSettled());
    EXPECT_EQ(ramp.next(), 0.0f);
    EXPECT_EQ(ramp.next(), 0.0f);
}

TEST(GateRamp, ReversalClimbsBackFromWhereItStands)
{
    GateRamp ramp(1.0f, 384);
    ramp.target = 0.0f;
    for (int i = 0; i < 100; ++i)
        ramp.next();
    ramp.target = 1.0f;
    int steps = 0;
    float previous = ramp.current;
    while (!ramp.isSettled() && steps < 1000) {
        const float g = ramp.next();
        EXPECT_LE(g - previous, 1.0f / 384.0f + 1e-6f);
        EXPECT_LE(g, 1.0f);
        previous = g;
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(ramp.current, 1.0f);
}

TEST(GateRamp, HalfSwingTakesHalfAsManySteps)
{
    GateRamp ramp(0.0f, 8);
    // A step is 1/8 whatever the distance, so 0.5 takes four.
    ramp.target = 0.5f;
    for (int i = 0; i < 3; ++i)
        ramp.next();
    EXPECT_FALSE(ramp.isSettled());
    EXPECT_EQ(ramp.next(), 0.5f);
    EXPECT_TRUE(ramp.isSettled());
}

TEST(GateRampDeathTest, RampShorterThanOneFrameStopsTheProcess)
{
    EXPECT_DEATH(GateRamp(1.0f, 0), "rampFrames");
}
