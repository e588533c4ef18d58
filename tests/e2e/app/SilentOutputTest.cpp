// An output that stops playing while the mix says it plays: its device stops asking for cycles
// (a hung driver). The mix counts it, logs it and says it, in the status line and wherever the
// destination's output is shown, and says when it plays again.
#include "app/chain/MixStatusText.h"
#include "app/chain/SilentOutputs.h"
#include "platform/oslog/LogCapture.h"
#include "support/MixFixture.h"

#include <algorithm>

namespace olbrix::test {
namespace {

class SilentOutput : public MixFixture {
protected:
    static QString silence(const QString& name)
    {
        return MixStatusText::playsNothing(name, SilentOutputs::kQuietSeconds);
    }
    static long count(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::count_if(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

TEST_F(SilentOutput, AnOutputWhoseDeviceStopsAskingForCyclesIsCountedLoggedAndSaid)
{
    oslog::LogCapture log("chain");
    chain->setOutputs({ qs(MixWorld::usbUID) }, "main");
    addA();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    run(3.0);
    EXPECT_GT(world.toneAt(world.usb, MixWorld::kFrequencyA), 0.2);
    EXPECT_EQ(chain->silentOutputCount(), 0u) << "a playing output is never taken for a silent one";
    const QString playing = chain->outputSummary("main");

    world.server().setDeviceAsksForCycles(world.usb, false);
    run(1.5);
    EXPECT_EQ(chain->silentOutputCount(), 0u) << "a moment's silence is not yet an output that plays nothing";
    run(1.0);
    EXPECT_EQ(chain->silentOutputCount(), 1u);
    EXPECT_EQ(chain->statusLine(), silence("Main"));
    EXPECT_EQ(chain->outputSummary("main"), silence("Main"));
    EXPECT_TRUE(chain->isEngaged()) << "the mix stays engaged: the device may come back";
    run(5.0);
    EXPECT_EQ(chain->silentOutputCount(), 1u) << "one silence is counted and logged once";
    EXPECT_EQ(count(log.messages(), silence("Main").toStdString()), 1);

    world.server().setDeviceAsksForCycles(world.usb, true);
    run(1.0);
    EXPECT_GT(world.toneAt(world.usb, MixWorld::kFrequencyA, 0.25), 0.2);
    EXPECT_EQ(chain->statusLine(), MixStatusText::playsAgain("Main"));
    EXPECT_EQ(chain->outputSummary("main"), playing);
    EXPECT_EQ(count(log.messages(), "plays again"), 1);

    world.server().setDeviceAsksForCycles(world.usb, false);
    run(3.0);
    EXPECT_EQ(chain->silentOutputCount(), 2u) << "each silence counts";
    chain->disengage();
    EXPECT_EQ(chain->outputSummary("main"), playing) << "disengaged, nothing is said to play";
}

} // namespace
} // namespace olbrix::test
