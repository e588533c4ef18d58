/*
 * Runs the live start, stop and removal paths of MasterChainEngine and RoutingEngine against an
 * EmulatedWorld, whose speakers and USB device stand in for hardware. The chain tests hand a
 * device id to start and read back what the platform engine's output node selected. The routing
 * tests name sources, destinations and outputs by string, start a destination, then check its
 * engine, its aggregate device and the ring between splitter and engine. Outputs must be set
 * before a destination starts, because starting resolves them.
 */
#include "audio/DomainError.h"
#include "audio/MasterChainEngine.h"
#include "audio/RoutingEngine.h"
#include "platform/engine/OutputNode.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

namespace {

// Probes for a device by reading its nominal sample rate. The rate is thrown away and only the
// status counts, so an id whose aggregate has been destroyed gives false.
bool deviceExists(hal::ObjectID id)
{
    double rate = 0;
    std::uint32_t size = sizeof rate;
    return hal::getPropertyData(
               id, { hal::kSelectorNominalSampleRate, hal::kScopeGlobal, 0 }, 0, nullptr, &size, &rate)
        == hal::kNoError;
}

} // namespace

TEST(ChainEngineLive, ARefusedDeviceFailsTheStartAndAttachesNothing)
{
    EmulatedWorld world;
    MasterChainEngine chain(48000.0, 2, 32768, 4096, false);
    chain.addInput("a", 1.0f);
    // Counted after addInput, so nodes attached for the input belong to the baseline and only
    // nodes left behind by the failed start would change it.
    const auto attached = chain.platformEngine().attachedNodes().size();
    try {
        chain.start(987654u);
        FAIL() << "the start should fail";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), QStringLiteral("OlbrixAudio.MasterChainEngine"));
        // The expected text is built from the error's own code, so the test fixes the wording and
        // domain without fixing which status the platform returns. The check below only demands
        // that it is not zero.
        EXPECT_EQ(
            error.description(), QStringLiteral("Could not select output device (%1).").arg(error.code()));
        EXPECT_NE(error.code(), 0);
    }
    EXPECT_FALSE(chain.isRunning());
    EXPECT_EQ(chain.platformEngine().attachedNodes().size(), attached);
}

TEST(ChainEngineLive, StartPlaysToTheDeviceItWasGivenAndKeepsItWhileRunning)
{
    EmulatedWorld world;
    MasterChainEngine chain(48000.0, 2, 32768, 4096, false);
    chain.start(std::nullopt);
    ASSERT_TRUE(chain.isRunning());
    EXPECT_EQ(chain.platformEngine().outputNode()->currentDevice(), world.speakers) << "the default output";
    EXPECT_DOUBLE_EQ(chain.totalLatencySeconds(), 120.0 / 48000.0)
        << "the speakers' latency and safety offset";
    // A start on a running engine leaves the device alone: the USB id is ignored here and takes
    // effect only after the stop below.
    chain.start(world.usb);
    EXPECT_EQ(chain.platformEngine().outputNode()->currentDevice(), world.speakers);
    chain.stop();
    chain.start(world.usb);
    EXPECT_EQ(chain.platformEngine().outputNode()->currentDevice(), world.usb);
    chain.stop();
    chain.start(std::nullopt);
    EXPECT_EQ(chain.platformEngine().outputNode()->currentDevice(), world.usb) << "no id: the device stays";
}

TEST(ChainEngineLive, AnOfflineEngineStartsLiveAfterLeavingManualRendering)
{
    EmulatedWorld world;
    MasterChainEngine chain(48000.0, 2, 32768, 4096, false);
    // Puts the platform engine into manual rendering first. The later live start has to leave that
    // mode, which is why the mode itself is checked as well as the two flags.
    chain.startOffline(512);
    chain.stop();
    chain.start(world.speakers);
    EXPECT_TRUE(chain.isRunning());
    EXPECT_FALSE(chain.isOffline());
    EXPECT_EQ(chain.platformEngine().manualRenderingMode(), engine::ManualRenderingMode::None);
}

class RoutingLive : public ::testing::Test {
protected:
    // Declared before the routing engine, so it is built first and destroyed last; the engine can
    // still reach its emulated devices while it is torn down.
    EmulatedWorld world;
    RoutingEngine routing { 48000.0, 2, 4096 };
    const QString speakers = QStringLiteral("test.speakers");
    const QString usb = QStringLiteral("test.usb");
};

TEST_F(RoutingLive, AStoredClockMasterWinsOverTheCallersPreference)
{
    auto& main = routing.addDestination(QStringLiteral("main"));
    routing.setOutputs({ speakers, usb }, QStringLiteral("main"));
    // The stored choice and the argument to startDestination differ on purpose: USB is stored,
    // speakers are passed. The last trace line names the clock that was used, so it shows which of
    // the two won.
    routing.setPreferredClock(usb, QStringLiteral("main"));
    routing.startDestination(QStringLiteral("main"), speakers);
    ASSERT_TRUE(main.engine().isRunning());
    ASSERT_FALSE(main.output().trace().isEmpty());
    EXPECT_TRUE(main.output().trace().last().contains(QStringLiteral("clock=test.usb")))
        << main.output().trace().last().toStdString();
}

TEST_F(RoutingLive, StartingDrainsStaleAudioAndAFailedResolutionTouchesNothing)
{
    auto splitter = routing.addSource(QStringLiteral("sys"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    // Registers the engine input under the id of the sys to main edge. The ring returned is the
    // one the splitter fills for that edge, which lets the test watch its level directly.
    const auto ring = main.engine().addInput(
        RoutingEngine::edgeInputID(QStringLiteral("sys"), QStringLiteral("main")), 1.0f);
    // 2048 samples are 1024 frames of two channels, matching the frame count given to write and
    // the fill level expected below.
    std::vector<float> stale(2048, 0.5f);
    splitter->write(stale.data(), 1024);

    // No device in the world has this UID, so resolution throws before the drain and the 1024
    // stale frames must still be there.
    routing.setOutputs({ QStringLiteral("unplugged") }, QStringLiteral("main"));
    EXPECT_THROW(
        routing.startDestination(QStringLiteral("main"), std::nullopt), MultiOutputDevice::DeviceError);
    EXPECT_EQ(ring->fillLevelFrames(), 1024) << "nothing drained when the outputs do not resolve";
    EXPECT_FALSE(main.engine().isRunning());

    routing.setOutputs({ speakers }, QStringLiteral("main"));
    routing.startDestination(QStringLiteral("main"), std::nullopt);
    EXPECT_TRUE(main.engine().isRunning());
    // The world is not advanced after the start, so the ring is emptied by the start itself and
    // not by playback.
    EXPECT_EQ(ring->fillLevelFrames(), 0);
}

TEST_F(RoutingLive, RemovingARunningDestinationStopsItAndDestroysItsAggregate)
{
    auto splitter = routing.addSource(QStringLiteral("sys"));
    auto& send = routing.addDestination(QStringLiteral("send.1"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("send.1"));
    routing.setOutputs({ speakers, usb }, QStringLiteral("send.1"));
    routing.startDestination(QStringLiteral("send.1"), speakers);
    ASSERT_TRUE(send.engine().isRunning());
    // Copied out before the removal, since the destination behind the reference is gone afterwards
    // and only the id can still be asked about.
    const auto aggregate = send.output().aggregateID();
    ASSERT_TRUE(aggregate.has_value());
    EXPECT_TRUE(deviceExists(*aggregate));
    world.advance(0.1);

    routing.removeDestination(QStringLiteral("send.1"));
    EXPECT_FALSE(deviceExists(*aggregate));
    // Removing the destination must also cut its edge, or the splitter would go on feeding a ring
    // that nobody reads.
    EXPECT_EQ(splitter->destinationCount(), 0);
    world.advance(0.1); // no engine plays any more
}

TEST_F(RoutingLive, StoppingKeepsTheDestinationForTheNextStart)
{
    auto& main = routing.addDestination(QStringLiteral("main"));
    routing.addSource(QStringLiteral("sys"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    routing.setOutputs({ speakers, usb }, QStringLiteral("main"));
    routing.startDestination(QStringLiteral("main"), speakers);
    const auto aggregate = main.output().aggregateID();
    routing.stopDestination(QStringLiteral("main"));
    EXPECT_FALSE(main.engine().isRunning());
    EXPECT_FALSE(deviceExists(*aggregate));
    // The reference obtained before the stop is used again after it: stopping destroys the
    // aggregate but keeps the destination, its outputs and its engine.
    routing.startDestination(QStringLiteral("main"), speakers);
    EXPECT_TRUE(main.engine().isRunning());
    // Exactly one input after two starts, so the restart did not register the edge a second time.
    EXPECT_EQ(main.engine().inputIDs(), (std::vector<std::string> { "sys->main" }));
}
