/*
 * Drives a MasterChainController through engage and disengage against an emulated audio world and
 * checks what it reports: status line, engaged flag, channels, peaks, latency and underruns. The
 * tests set up sources and outputs first, then engage, then let time run where meter figures are
 * needed. What the controller says is compared with what the world holds, so a leaked tap or
 * aggregate shows up even when the status line reads well. Failures are provoked in the emulated
 * server, by removing devices, refusing permission or failing a call.
 */
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/LogCapture.h"
#include "support/MixFixture.h"

namespace olbrix::test {
namespace {

using Engage = MixFixture;

// Engaging with no source and no output fills in both: a System Mix channel at unity gain feeding
// Main, and the speakers as Main's output. The defaults are written into the mix itself, so the
// channel list and outputUIDs show them afterwards.
TEST_F(Engage, AnEmptyMixGetsTheSystemMixOnMain)
{
    chain->setOutputs({}, "main");
    int engagedChanges = 0;
    QObject::connect(chain.get(), &MasterChainController::isEngagedChanged, [&] { ++engagedChanges; });
    chain->engage();
    ASSERT_EQ(chain->channels().size(), 1u);
    const auto& sys = chain->channels().front();
    EXPECT_EQ(sys.id, "sys");
    EXPECT_EQ(sys.name, "System Mix");
    EXPECT_EQ(sys.kind, SourceKind { SystemMixSource {} });
    EXPECT_EQ(sys.gain, 1.0f);
    EXPECT_EQ(sys.destinationIDs, QSet<QString> { "main" });
    EXPECT_EQ(chain->destination("main")->outputUIDs, QStringList { qs(MixWorld::speakersUID) });
    EXPECT_TRUE(chain->isEngaged());
    // One change for the whole engage: filling in the defaults must not make the flag flicker.
    EXPECT_EQ(engagedChanges, 1);
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    EXPECT_TRUE(chain->isMeterTimerActive());
}

// The status line counts destinations in the mix, not running engines: Main and send.1 make 2,
// although the send's engine exists and stays stopped.
TEST_F(Engage, ASendWithoutOutputsCountsButDoesNotStart)
{
    addA();
    chain->addSend();
    chain->engage();
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 2 destinations");
    auto* send = chain->routing().destinationEngine("send.1");
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isRunning());
    EXPECT_TRUE(chain->routing().destinationEngine("main")->isRunning());
}

TEST_F(Engage, NoOutputAnywhere)
{
    // The controller goes before the devices do and a new one is built afterwards, so it starts in
    // a world without outputs instead of seeing them vanish.
    chain.reset();
    for (auto device : { world.speakers, world.usb, world.headphones })
        world.server().removeDevice(device);
    chain = std::make_unique<MasterChainController>(*permission);
    addA();
    chain->engage();
    EXPECT_EQ(chain->statusLine(), "No destination has an output. Pick an output for Main.");
    EXPECT_FALSE(chain->isEngaged());
    // Engage gives up before it reaches the sources: no tap is tried, and so the permission stays
    // undetermined.
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);
}

// Outputs were chosen but none could start: say what failed instead of "no output".
TEST_F(Engage, EveryChosenOutputFailing)
{
    addA();
    chain->addSend();
    // Two outputs make the send need an aggregate, while Main has one output and plays to it
    // directly. The two destinations can therefore fail for different reasons below.
    chain->setOutputs({ qs(MixWorld::usbUID), qs(MixWorld::headphonesUID) }, "send.1");
    fail(hal::Call::createAggregateDevice, -66);
    // Removed after it was chosen, so Main still names the speakers' uid but finds no device for
    // it.
    world.server().removeDevice(world.speakers);
    chain->engage();
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_EQ(chain->statusLine(),
        "No destination could start — Main: Output device mix.speakers is no longer connected.; "
        "Send 1: the audio server could not build the output device");
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
}

// A source that cannot be opened does not stop the others. All three channels stay in the mix, two
// taps exist, and the line counts the 2 that play before naming the one that failed.
TEST_F(Engage, OneFailingSourceIsListedAfterTheCount)
{
    addA();
    chain->addChannel(AppSource { 9999 }, "Gone App");
    addB();
    chain->engage();
    // The emulated server refuses a tap of an unknown process.
    EXPECT_TRUE(chain->statusLine().startsWith("Mixing 2 sources → 1 destination \u26A0\uFE0F Gone App: "))
        << chain->statusLine().toStdString();
    EXPECT_EQ(chain->channels().size(), 3u);
    EXPECT_EQ(world.tapCount(), 2u);
}

// With its one source refused, engage undoes itself: Main's engine is left stopped and the meter
// timer is off. The refusal is also recorded in the permission status.
TEST_F(Engage, NothingOpened)
{
    addA();
    world.server().setCapturePermission(false);
    chain->engage();
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_EQ(chain->statusLine(), "Nothing could be opened — App A: capture permission was refused");
    EXPECT_EQ(permission->status(), CapturePermission::Status::denied);
    EXPECT_FALSE(chain->routing().destinationEngine("main")->isRunning());
    EXPECT_FALSE(chain->isMeterTimerActive());
}

TEST_F(Engage, EngagingTwiceChangesNothing)
{
    addA();
    chain->engage();
    chain->setOutputDelayMs(5, qs(MixWorld::speakersUID), "main");
    // Read after the delay change, so the comparison is with the line just before the second
    // engage.
    const QString status = chain->statusLine();
    int notifications = 0;
    // One counter serves all six signals, so zero proves that none of them fired. A lambda without
    // parameters can be connected whatever arguments a signal carries.
    const auto count = [&] { ++notifications; };
    QObject::connect(chain.get(), &MasterChainController::statusLineChanged, count);
    QObject::connect(chain.get(), &MasterChainController::isEngagedChanged, count);
    QObject::connect(chain.get(), &MasterChainController::channelsChanged, count);
    QObject::connect(chain.get(), &MasterChainController::destinationsChanged, count);
    QObject::connect(chain.get(), &MasterChainController::destinationChanged, count);
    QObject::connect(chain.get(), &MasterChainController::underrunsChanged, count);
    chain->engage();
    EXPECT_EQ(chain->statusLine(), status);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(world.tapCount(), 1u);
}

TEST_F(Engage, DisengageClearsPeaksKeepsFiguresAndReusesEngines)
{
    addA();
    chain->engage();
    // Kept to compare at the end: the same pointer after engaging again shows that the engine was
    // reused, not rebuilt.
    auto* mainEngine = chain->routing().destinationEngine("main");
    run(1.0);
    EXPECT_FALSE(chain->sourcePeaks().empty());
    const double latency = chain->latencyMs();
    const auto underruns = chain->underruns();

    chain->disengage();
    EXPECT_EQ(chain->statusLine(), "Idle.");
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_TRUE(chain->sourcePeaks().empty());
    EXPECT_FALSE(chain->isMeterTimerActive());
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
    // Time goes on after the disengage to show that latency and underruns stay frozen and that no
    // late tick brings the peaks back.
    run(0.5);
    EXPECT_EQ(chain->latencyMs(), latency);
    EXPECT_EQ(chain->underruns(), underruns);
    EXPECT_TRUE(chain->sourcePeaks().empty());

    // Disengaging an idle mix leaves it idle, and it can still be engaged afterwards.
    chain->disengage();
    EXPECT_EQ(chain->statusLine(), "Idle.");
    chain->engage();
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_EQ(chain->routing().destinationEngine("main"), mainEngine);
}

TEST_F(Engage, MeterTimerTicksOnTheMainLoop)
{
    heldTimers.release();
    addA();
    chain->engage();
    // Audio runs before the signal is connected, so the peak change counted below comes from the
    // pumped main loop.
    world.advance(0.5);
    int peakChanges = 0;
    QObject::connect(chain.get(), &MasterChainController::sourcePeaksChanged, [&] { ++peakChanges; });
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return peakChanges > 0; }, std::chrono::seconds(2)));
    EXPECT_TRUE(chain->sourcePeaks().contains(appA()));
}

TEST_F(Engage, LatencyIsMainsOutputLatency)
{
    addA();
    chain->engage();
    chain->refreshMeters();
    // The engine reports seconds and the controller milliseconds: 0.0125 s would read 12.5.
    const double expected = chain->routing().destinationEngine("main")->totalLatencySeconds() * 1000;
    EXPECT_DOUBLE_EQ(chain->latencyMs(), expected);
}

// A tap whose device vanishes mid-play leaves its edge short: the padded frames are counted and
// logged by the meter tick, and every empty cycle after that is an underrun. (Main plays to the USB
// interface: on a clock of its own the edge holds audio in hand, so the cycle the tap goes in runs
// short; on the tap's own clock the edge holds none and the next cycle is simply empty.)
TEST_F(Engage, AShortReadIsCountedShownAndLogged)
{
    addA();
    chain->setOutputs({ qs(MixWorld::usbUID) }, "main");
    chain->engage();
    run(1.0);
    ASSERT_EQ(chain->shortReadFrames(), 0u);
    // A baseline, because start-up may already have counted some underruns; short reads, by
    // contrast, must still be zero here.
    const auto underrunsBefore = chain->underruns();
    oslog::LogCapture log("chain");
    // The tap's private aggregate is the only aggregate: Main plays to the USB interface directly.
    const hal::PropertyAddress classAddress { hal::kSelectorClass, hal::kScopeGlobal, hal::kElementMain };
    hal::ObjectID tapAggregate = 0;
    // Ids that name no object return an error and are skipped; the first aggregate found ends the
    // loop. Zero means none was found, which the assertion below catches. The size is set afresh
    // on each pass because the call takes it by pointer.
    for (hal::ObjectID id = 2; id < 4096 && !tapAggregate; ++id) {
        std::uint32_t objectClass = 0;
        std::uint32_t size = sizeof objectClass;
        if (hal::getPropertyData(id, classAddress, 0, nullptr, &size, &objectClass) == 0
            && objectClass == hal::kClassAggregateDevice)
            tapAggregate = id;
    }
    ASSERT_NE(tapAggregate, 0u);
    // Destroyed directly at the server, so the controller is not told and has to notice from the
    // missing audio.
    ASSERT_EQ(hal::destroyAggregateDevice(tapAggregate), 0);
    run(0.5);
    EXPECT_GT(chain->shortReadFrames(), 0u);
    EXPECT_LT(chain->shortReadFrames(), 512u) << "one cycle ran short";
    // In cycles of 512 frames at 48 kHz, half a second would be about 46 cycles, so more than 40
    // new underruns means nearly every cycle came up empty.
    EXPECT_GT(chain->underruns(), underrunsBefore + 40) << "then every cycle found the ring empty";
    bool logged = false;
    for (const auto& message : log.messages())
        logged = logged || message.find("frames of silence padded since engage") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace olbrix::test
