/*
 * Checks the delay and latency figures that MixFigures works out from a chain's outputs and
 * figures. Inserts are loaded, bypassed and removed with their send, and the results are compared
 * with the latency the loaded units report themselves, so no effect's delay is written down here.
 * The plugin delay must be there as soon as an insert is loaded, the latency not before the chain
 * has been engaged.
 */
#include "app/view/MixFigures.h"

#include "platform/au/BuiltInEffects.h"
#include "support/InsertFixture.h"

namespace olbrix::test {
namespace {

using Figures = InsertFixture;

// The two times of a destination are different figures: the inserts' own delay, known as soon as
// they load, and the latency a listener hears, which adds the rings and the output once it runs.
TEST_F(Figures, TheLatencyHoldsThePluginDelayAndMore)
{
    addA();
    EXPECT_EQ(MixFigures::latencyMs(chain->figures(), "main"), 0.0);
    EXPECT_EQ(MixFigures::pluginDelayMs(chain->figures(), "main"), 0.0);

    const QUuid limiter = load(installed(au::kSubtypeLimiter));
    // The unit reports seconds and the figures are in milliseconds: 0.002 s would be 2 ms.
    const double limiterMs = chain->loadedUnit(limiter, "main")->latency() * 1000.0;
    // With a delay of zero the comparisons below would hold without showing anything.
    ASSERT_GT(limiterMs, 0.0);
    EXPECT_DOUBLE_EQ(MixFigures::pluginDelayMs(chain->figures(), "main"), limiterMs);
    EXPECT_EQ(MixFigures::latencyMs(chain->figures(), "main"), 0.0) << "no engine before the first engage";

    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    chain->refreshMeters();
    EXPECT_DOUBLE_EQ(MixFigures::pluginDelayMs(chain->figures(), "main"), limiterMs);
    EXPECT_GT(MixFigures::latencyMs(chain->figures(), "main"), limiterMs);
    EXPECT_DOUBLE_EQ(MixFigures::latencyMs(chain->figures(), "main"), chain->latencyMs())
        << "Main's, as the meter reads it";

    chain->toggleBypass(limiter, "main");
    EXPECT_EQ(MixFigures::pluginDelayMs(chain->figures(), "main"), 0.0) << "a bypassed insert delays nothing";
    // No send was added in this test, so this id belongs to no destination; both figures read zero
    // for it.
    EXPECT_EQ(MixFigures::pluginDelayMs(chain->figures(), "send.9"), 0.0);
    EXPECT_EQ(MixFigures::latencyMs(chain->figures(), "send.9"), 0.0);
}

TEST_F(Figures, TheMixWidePluginDelayIsTheLargestOfAnyDestination)
{
    EXPECT_EQ(MixFigures::largestPluginDelayMs(chain->outputs(), chain->figures()), 0.0);
    chain->addSend();
    // One insert on each of two destinations: the figure must be the larger delay and not the sum.
    const QUuid limiter = load(installed(au::kSubtypeLimiter));
    const QUuid compressor = load(installed(au::kSubtypeCompressor), "send.1");
    const double mainMs = chain->loadedUnit(limiter, "main")->latency() * 1000.0;
    const double sendMs = chain->loadedUnit(compressor, "send.1")->latency() * 1000.0;
    EXPECT_DOUBLE_EQ(
        MixFigures::largestPluginDelayMs(chain->outputs(), chain->figures()), std::max(mainMs, sendMs));
    // The send takes its compressor's delay with it, so Main's limiter alone decides.
    chain->removeSend("send.1");
    EXPECT_DOUBLE_EQ(MixFigures::largestPluginDelayMs(chain->outputs(), chain->figures()), mainMs);
}

} // namespace
} // namespace olbrix::test
