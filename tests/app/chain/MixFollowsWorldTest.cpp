// The mix following the emulated world as the inventories publish it: outputs unplugged and plugged
// in again, programs that quit and start again, the server going away and coming back. Heard at the
// emulated devices' monitors, in virtual time.
#include "app/view/PresenceText.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixFixture.h"

namespace olbrix::test {
namespace {

constexpr double kHeard = MixWorld::kToneLevel * 0.9;
constexpr double kSilent = 0.001;

class MixFollowsWorld : public MixFixture {
protected:
    MixFollowsWorld()
    {
        devices.activate();
        processes.activate();
        dispatch::pumpMainUntil(
            [&] { return devices.devices().size() == 4 && processes.processes().size() >= 3; });
        chain->followWorld(devices, processes);
    }
    ~MixFollowsWorld() override
    {
        chain.reset();
        processes.invalidate();
        devices.invalidate();
    }

    hal::ObjectID plugIn(const std::string& uid, const std::string& name)
    {
        hal::DeviceDescription description;
        description.uid = uid;
        description.name = name;
        description.outputStreams = { 2 };
        return world.server().addDevice(description);
    }
    bool listed(hal::ObjectID process) const
    {
        const auto& all = processes.processes();
        return std::any_of(
            all.begin(), all.end(), [&](const AudioProcessInfo& p) { return p.id == process; });
    }
    bool statusBecomes(const QString& text)
    {
        return dispatch::pumpMainUntil([&] { return chain->statusLine() == text; });
    }
    // A is at its own output, Speakers; Main plays to the headphones.
    void engageAOnHeadphones()
    {
        chain->setOutputs({ qs(MixWorld::headphonesUID) }, "main");
        addA();
        chain->engage();
        ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        run(1.0);
        ASSERT_GT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kHeard);
        ASSERT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kSilent);
    }

    DeviceInventory devices;
    ProcessInventory processes;
};

// The only output of Main goes: its program is heard at its own output again, Main is said to go
// nowhere; the same device plugged in again is played to at once, and the program taken again.
TEST_F(MixFollowsWorld, AnOutputThatGoesAndComesBack)
{
    engageAOnHeadphones();
    ASSERT_TRUE(world.server().removeDevice(world.headphones));
    ASSERT_TRUE(statusBecomes("Main has no output: Headphones is gone. App A plays at its own output again."))
        << chain->statusLine().toStdString();
    EXPECT_TRUE(chain->isEngaged()) << "it waits for its output";
    EXPECT_TRUE(chain->goesNowhere("main"));
    EXPECT_TRUE(chain->playsNowhere());
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged — no output");
    EXPECT_EQ(chain->outputSummary("main"), "No output — goes nowhere yet.") << "not the output that went";
    EXPECT_EQ(world.tapCount(), 0u);
    run(1.0);
    EXPECT_GT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kHeard) << "no silence everywhere";

    const auto again = plugIn(MixWorld::headphonesUID, "Headphones");
    ASSERT_TRUE(statusBecomes("Main plays again: Headphones is back."));
    EXPECT_FALSE(chain->goesNowhere("main"));
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged");
    EXPECT_EQ(chain->destination("main")->outputUIDs, QStringList { qs(MixWorld::headphonesUID) });
    EXPECT_EQ(world.tapCount(), 1u);
    run(1.0);
    EXPECT_GT(world.toneAt(again, MixWorld::kFrequencyA), kHeard) << "what is checked is what plays";
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kSilent);
}

// Main's only output wire cut while engaged: as when it is unplugged, the mix says it plays nowhere
// and its program plays at its own output; the wire made again takes it back.
TEST_F(MixFollowsWorld, TheOnlyOutputCutWhileEngaged)
{
    engageAOnHeadphones();
    chain->setOutputs({}, "main");
    EXPECT_EQ(chain->statusLine(), "Main has no output. App A plays at its own output again.");
    EXPECT_TRUE(chain->isEngaged()) << "the control keeps its action";
    EXPECT_TRUE(chain->playsNowhere());
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged — no output");
    EXPECT_EQ(world.tapCount(), 0u);
    run(1.0);
    EXPECT_GT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kHeard) << "no silence everywhere";
    EXPECT_LT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kSilent);

    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 1 output — playing direct, no aggregate.");
    EXPECT_FALSE(chain->playsNowhere());
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged");
    EXPECT_EQ(world.tapCount(), 1u);
    run(1.0);
    EXPECT_GT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kHeard);
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kSilent);
}

// One of a send's two outputs goes: it plays on the other, and on both again when it is back; a
// source that also feeds a destination that still plays stays taken.
TEST_F(MixFollowsWorld, OneOfTwoOutputsGoingLeavesTheOtherPlaying)
{
    chain->setOutputs({ qs(MixWorld::usbUID) }, "main");
    addA();
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    chain->setOutputs({ qs(MixWorld::usbUID), qs(MixWorld::headphonesUID) }, "send.1");
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();

    ASSERT_TRUE(world.server().removeDevice(world.usb));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain->goesNowhere("main"); }));
    EXPECT_EQ(chain->statusLine(),
        "Main has no output: USB Interface is gone. Send 1 plays on 1 output: USB Interface is gone.");
    EXPECT_EQ(world.tapCount(), 1u) << "A still feeds Send 1, which plays";
    run(1.0);
    EXPECT_GT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kHeard) << "through Send 1";
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kSilent);

    plugIn(MixWorld::usbUID, "USB Interface");
    EXPECT_TRUE(statusBecomes(
        "Main plays again: USB Interface is back. Send 1 plays on 2 outputs: USB Interface is back."))
        << chain->statusLine().toStdString();
}

// A program in the mix quits: its tap goes at once and its row says so; a program of the same
// application that plays again is taken again, and the source follows it.
TEST_F(MixFollowsWorld, AProgramThatQuitsAndPlaysAgain)
{
    engageAOnHeadphones();
    addB();
    ASSERT_EQ(world.tapCount(), 2u);
    ASSERT_TRUE(world.server().quitProcess(world.appA));
    ASSERT_TRUE(statusBecomes("App A is not running; it rejoins the mix when it plays again."));
    EXPECT_FALSE(chain->isRunning(appA()));
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_EQ(world.tapCount(), 1u) << "its tap is released";

    const auto again = world.server().spawnProcess({ 5201, "org.example.app-a", "App A",
        hal::SineSignal { MixWorld::kFrequencyA, MixWorld::kToneLevel }, world.speakers, true, false });
    ASSERT_TRUE(statusBecomes("App A is back in the mix."));
    EXPECT_TRUE(chain->isRunning(appA()));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { again } });
    EXPECT_EQ(chain->channels().front().id, appA()) << "the same source, following its application";
    EXPECT_EQ(world.tapCount(), 2u);
    run(1.0);
    EXPECT_GT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kHeard);
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA), kSilent);

    // Added again under its new id, it is the same source: nothing is added.
    chain->addChannel(AppSource { again }, "App A again");
    EXPECT_EQ(chain->channels().size(), 2u);
}

// A source stands for its program: when that quits, another copy of the application that played
// beside it is left where the user left it, and one that does not play (it may only record) is
// never taken; the application playing again is.
TEST_F(MixFollowsWorld, OnlyTheApplicationPlayingAgainIsTakenForASource)
{
    constexpr double kBeside = 660.0;
    const auto beside = world.server().spawnProcess({ world.pids.next(), "org.example.app-a", "App A",
        hal::SineSignal { kBeside, MixWorld::kToneLevel }, world.speakers, true, false });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return listed(beside); }));
    engageAOnHeadphones();
    ASSERT_TRUE(world.server().quitProcess(world.appA));
    ASSERT_TRUE(statusBecomes("App A is not running; it rejoins the mix when it plays again."));
    const auto recorder = world.server().spawnProcess({ world.pids.next(), "org.example.app-a", "App A",
        hal::SilenceSignal {}, world.speakers, false, true });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return listed(recorder); }));
    run(1.0);
    EXPECT_FALSE(chain->isRunning(appA()));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { world.appA } });
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_GT(world.toneAt(world.speakers, kBeside), kHeard) << "the other copy plays where it did";
    EXPECT_LT(world.toneAt(world.headphones, kBeside), kSilent);

    const auto again = world.server().spawnProcess({ world.pids.next(), "org.example.app-a", "App A",
        hal::SineSignal { MixWorld::kFrequencyA, MixWorld::kToneLevel }, world.speakers, true, false });
    ASSERT_TRUE(statusBecomes("App A is back in the mix."));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { again } });
    run(1.0);
    EXPECT_GT(world.toneAt(world.headphones, MixWorld::kFrequencyA), kHeard);
    EXPECT_LT(world.toneAt(world.headphones, kBeside), kSilent);
    EXPECT_GT(world.toneAt(world.speakers, kBeside), kHeard);
}

// While disengaged the source follows its application too, so the next engage takes the program
// that plays now; one that does not run is said to be not running, in words.
TEST_F(MixFollowsWorld, EngagingAfterTheProgramCameBackTakesTheNewOne)
{
    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "main");
    addA();
    ASSERT_TRUE(world.server().quitProcess(world.appA));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain->isRunning(appA()); }));
    chain->engage();
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_EQ(chain->statusLine(), "Nothing could be opened — App A: not running");

    const auto again = world.server().spawnProcess({ 5201, "org.example.app-a", "App A",
        hal::SineSignal { MixWorld::kFrequencyA, MixWorld::kToneLevel }, world.speakers, true, false });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain->isRunning(appA()); }));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { again } });
    chain->engage();
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
}

// The server stops answering: the run ends, in words; when it is back the devices and programs
// return with new ids and engaging again takes the same sources.
TEST_F(MixFollowsWorld, TheServerGoneAndBack)
{
    engageAOnHeadphones();
    world.server().setAnswering(false);
    ASSERT_TRUE(statusBecomes("The audio server does not answer: the mix stopped."));
    EXPECT_FALSE(chain->isEngaged()) << "never engaged over nothing";
    EXPECT_FALSE(devices.isServerAnswering());
    EXPECT_FALSE(chain->isMeterTimerActive());

    world.server().setAnswering(true);
    // The process list may be published after the server answers again, still naming the old id
    // for a moment: wait until the source follows the program's new one.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        return devices.isServerAnswering() && chain->isRunning(appA())
            && chain->channels().front().kind != SourceKind { AppSource { world.appA } };
    }));
    EXPECT_NE(chain->channels().front().kind, SourceKind { AppSource { world.appA } });
    const hal::ObjectID headphones = world.server().deviceForUID(MixWorld::headphonesUID);
    ASSERT_NE(headphones, 0u);
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    run(1.0);
    EXPECT_GT(world.toneAt(headphones, MixWorld::kFrequencyA), kHeard);
    EXPECT_LT(
        world.toneAt(world.server().deviceForUID(MixWorld::speakersUID), MixWorld::kFrequencyA), kSilent);
}

// An input device unplugged and plugged in again: its capture goes and comes back with it.
TEST_F(MixFollowsWorld, AnInputDeviceUnpluggedAndBack)
{
    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "main");
    chain->addChannel(InputDeviceSource { world.lineIn }, "Line In");
    const QString line = QStringLiteral("dev.") + QString::number(world.lineIn);
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    ASSERT_TRUE(world.server().removeDevice(world.lineIn));
    ASSERT_TRUE(statusBecomes("Line In is not connected; it rejoins the mix when it is back."));
    EXPECT_FALSE(chain->isRunning(line));
    EXPECT_EQ(chain->inputSession(line), nullptr);

    hal::DeviceDescription description;
    description.uid = MixWorld::lineInUID;
    description.name = "Line In";
    description.inputStreams = { 2 };
    description.inputSignal = hal::SineSignal { 300.0, MixWorld::kToneLevel };
    world.server().addDevice(description);
    ASSERT_TRUE(statusBecomes("Line In is back in the mix."));
    EXPECT_TRUE(chain->isRunning(line));
    EXPECT_NE(chain->inputSession(line), nullptr);
}

// A destination whose outputs are gone takes no source while engaged; one added then waits for it.
TEST_F(MixFollowsWorld, ASourceAddedWhileMainHasNoOutputWaitsForIt)
{
    engageAOnHeadphones();
    ASSERT_TRUE(world.server().removeDevice(world.headphones));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain->goesNowhere("main"); }));
    addB();
    EXPECT_EQ(chain->statusLine(), "Added App B to the mix.");
    EXPECT_EQ(world.tapCount(), 0u);
    run(1.0);
    EXPECT_GT(world.toneAt(world.speakers, MixWorld::kFrequencyB), kHeard);
    plugIn(MixWorld::headphonesUID, "Headphones");
    ASSERT_TRUE(statusBecomes("Main plays again: Headphones is back."));
    EXPECT_EQ(world.tapCount(), 2u);
}

} // namespace
} // namespace olbrix::test
