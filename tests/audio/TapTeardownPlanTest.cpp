/*
 * Checks, row by row, which teardown steps are planned for what exists and in what order: stop the
 * device, then destroy the I/O procedure, the aggregate and the tap, leaving out a step that has
 * nothing to act on.
 */
#include "audio/TapTeardownPlan.h"

#include <gtest/gtest.h>

using namespace olbrix;
using Step = TapTeardownStep;

TEST(TapTeardownPlan, StepsFollowWhatExists)
{
    struct Case {
        bool running, ioProc, aggregate, tap;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { true, true, true, true,
            { Step::stopDevice, Step::destroyIOProc, Step::destroyAggregate, Step::destroyTap } },
        { false, true, true, true, { Step::destroyIOProc, Step::destroyAggregate, Step::destroyTap } },
        { false, false, true, true, { Step::destroyAggregate, Step::destroyTap } },
        { false, false, false, true, { Step::destroyTap } },
        // An I/O procedure without an aggregate has nothing to stop or destroy it on.
        { true, true, false, false, {} },
        { true, true, false, true, { Step::destroyTap } },
        { false, false, false, false, {} },
    };
    // On a failure the flags print as digits in call order, so 1101 is the row where only the
    // aggregate is missing.
    for (const auto& c : cases)
        EXPECT_EQ(TapTeardownPlan::steps(c.running, c.ioProc, c.aggregate, c.tap), c.steps)
            << c.running << c.ioProc << c.aggregate << c.tap;
}
