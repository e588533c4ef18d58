// The mix heard end to end: applications play known tones on the emulated speakers; what the
// listener hears at the emulated outputs is measured while the mix is built, engaged and edited.
#include "support/MixFixture.h"
#include "support/SignalAnalysis.h"

#include <QSettings>

namespace olbrix::test {
namespace {

// Follows the whole life of a mix: direct playback, engaging, editing, losing devices or
// permission, and disengaging. Tapped applications are muted at their own output, so a level near
// the tone's own proves that it is played exactly once; doubled playback or lost sound would both
// miss it. Tests set up channels, sends and routes on the controller, let virtual time run and
// then measure each device. Counts of taps and aggregates show what the mix holds in the audio
// server, and underruns and discontinuities show whether long playback stays continuous.
class MixRoad : public MixFixture {
protected:
    double heardA(hal::ObjectID device) const { return world.toneAt(device, MixWorld::kFrequencyA); }
    double heardB(hal::ObjectID device) const { return world.toneAt(device, MixWorld::kFrequencyB); }

    // Discontinuities heard on `device` over the next `seconds`, measured in 5 s windows.
    int discontinuitiesOver(hal::ObjectID device, double seconds)
    {
        // Time advances in whole windows, so 60 s gives 12 of them, while a duration that is not a
        // multiple of 5 is rounded up.
        int total = 0;
        for (double t = 0; t < seconds; t += 5) {
            run(5);
            total += countDiscontinuities(world.heard(device, 5));
        }
        return total;
    }

    static constexpr double kTolerance = 0.015; // about 0.5 dB at -12 dBFS
};

TEST_F(MixRoad, BeforeEngagingBothApplicationsPlayDirect)
{
    world.advance(0.5);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);
}

TEST_F(MixRoad, TheSystemMixIsHeardOnceThroughTheMix)
{
    // No application was added, so the mix runs with its system source, listed as "sys", which
    // carries both tones.
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    run(1.0);
    // Muted at its normal output and played once by the mix: neither doubled nor lost.
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);
    // The source's meter sees both tones at once, and their peaks add up: two tones at about 0.25
    // each give about 0.5.
    EXPECT_NEAR(chain->sourcePeaks().at("sys"), 2 * MixWorld::kToneLevel, 0.03);
}

TEST_F(MixRoad, AnApplicationAddedWhileEngagedIsHeardThroughItsGain)
{
    addB();
    chain->engage();
    run(0.5);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance) << "A direct, not in the mix";

    addA();
    EXPECT_EQ(chain->statusLine(), "Added App A to the mix.");
    // Half gain is about -6 dB, which takes the -12 dBFS tone to the -18 dBFS expected below.
    chain->setGain(appA(), 0.5f);
    run(1.0);
    EXPECT_NEAR(toDbfs(heardA(world.speakers)), -18.0, 0.5) << "A only through the mix, at half gain";
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);

    // Removing the channel must also lift the mute on A's own output, or A would be lost
    // altogether.
    chain->removeChannel(appA());
    EXPECT_EQ(chain->statusLine(), "Removed from the mix.");
    run(0.5);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance) << "A plays direct again";
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);
}

TEST_F(MixRoad, ASendOnTwoDriftingOutputs)
{
    const QString usb = qs(MixWorld::usbUID), phones = qs(MixWorld::headphonesUID);
    addA();
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    // Takes A off Main, so the speakers should go silent and whatever is heard on the other
    // devices comes through the send.
    chain->toggleRoute(appA(), "main");
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    chain->setOutputs({ phones, usb }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 2 outputs — OLBRIX built the aggregate, drift-compensated.");
    EXPECT_TRUE(chain->isDriftEnabled(usb, "send.1"));

    run(1.0);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardA(world.usb), MixWorld::kToneLevel, kTolerance);
    EXPECT_LT(heardA(world.speakers), 0.001) << "A is only on the send";
    EXPECT_EQ(discontinuitiesOver(world.usb, 60), 0);
    EXPECT_EQ(discontinuitiesOver(world.headphones, 5), 0);
    EXPECT_EQ(chain->underruns(), 0u);

    chain->setDriftEnabled(false, usb, "send.1");
    EXPECT_EQ(chain->statusLine(), "Drift off for " + usb);
    // At 48 kHz, 100 ppm is 4.8 frames a second, or about 288 frames over this minute, more than
    // buffering can hide.
    EXPECT_GT(discontinuitiesOver(world.usb, 60), 0) << "100 ppm apart without compensation slips";

    // A new clock master rebuilds the aggregate, heard on both outputs.
    chain->setDriftEnabled(true, usb, "send.1");
    // The roles swap: the USB interface now sets the pace, and the headphones become the output
    // that is drift-compensated.
    chain->setPreferredClock(usb, "send.1");
    EXPECT_EQ(chain->statusLine(), "Clock master → " + usb);
    // The rebuild must replace the old output aggregate; one left behind would make the count 3.
    EXPECT_EQ(world.aggregateCount(), 2u) << "one tap aggregate, one output aggregate";
    const auto& trace = chain->routing().destination("send.1")->output().trace();
    EXPECT_TRUE(trace.last().contains(", clock=" + usb + ", drift on [\"" + phones + "\"]"))
        << trace.last().toStdString();
    run(1.0);
    EXPECT_NEAR(heardA(world.usb), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    EXPECT_EQ(discontinuitiesOver(world.headphones, 10), 0);

    // New outputs are heard where they now point.
    chain->setOutputs({ phones, qs(MixWorld::speakersUID) }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 2 outputs — OLBRIX built the aggregate, drift-compensated.");
    run(1.0);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    world.advance(1.0);
    EXPECT_LT(heardA(world.usb), 0.001) << "the USB interface left the send";
}

TEST_F(MixRoad, CaptureRefusedByTheServer)
{
    // Refused before engaging, so the first attempt to tap A fails and the mix has no source to
    // open.
    world.server().setCapturePermission(false);
    addA();
    chain->engage();
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_TRUE(chain->statusLine().startsWith("Nothing could be opened — App A: "))
        << chain->statusLine().toStdString();
    EXPECT_EQ(permission->status(), CapturePermission::Status::denied);
    EXPECT_EQ(QSettings().value(CapturePermission::kSettingsKey).toString(), "denied");
    // A failed engage must clean up after itself, since a tap left in the server could keep A
    // muted.
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
    run(0.5);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance) << "A is not left muted";

    // The footer's button opens the system's setting through the presenter, without blocking.
    permission->openPrivacySettings();
    EXPECT_EQ(presenter.capturePermissionSettingsOpened, 1);
}

TEST_F(MixRoad, AnUnpluggedOutputStopsOnlyItsDestination)
{
    addA();
    addB();
    chain->addSend();
    // A moves from Main to the send while B stays on Main, so each destination can be recognized
    // by its tone.
    chain->toggleRoute(appA(), "main");
    chain->toggleRoute(appA(), "send.1");
    chain->setOutputs({ qs(MixWorld::usbUID) }, "send.1");
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 2 sources → 2 destinations");
    run(0.5);
    EXPECT_NEAR(heardA(world.usb), MixWorld::kToneLevel, kTolerance);

    world.server().removeDevice(world.usb);
    run(1.0);
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance) << "Main keeps playing";
    EXPECT_LT(heardA(world.speakers), 0.001) << "A stays in the mix, muted at its output";

    // Choosing the gone output again tells what happened; another output brings the send back.
    chain->setOutputs({ qs(MixWorld::usbUID) }, "send.1");
    EXPECT_EQ(chain->statusLine(),
        "Could not switch Send 1 outputs: Output device mix.usb is no longer connected.");
    // The failed switch above must not leave the send unusable: a connected device starts it again
    // while the mix stays engaged.
    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    run(1.0);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);
}

TEST_F(MixRoad, TheDefaultOutputChangingWhileEngaged)
{
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    world.server().setDefaultOutputDevice(world.headphones);
    world.server().setDefaultSystemOutputDevice(world.headphones);
    run(1.0);
    // Main keeps the output it was given; the applications follow the default but stay muted.
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardB(world.speakers), MixWorld::kToneLevel, kTolerance);
    // Although A and B now play to the headphones by default, their taps still mute them there;
    // hearing them would mean the mute had not followed the change.
    EXPECT_LT(heardA(world.headphones), 0.001);
    EXPECT_EQ(chain->outputSummary("main"), "1 output — playing direct, no aggregate.");

    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 1 output — playing direct, no aggregate.");
    run(1.0);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardB(world.headphones), MixWorld::kToneLevel, kTolerance);
}

TEST_F(MixRoad, DisengageLeavesNothingInTheServerAndTheNextEngageReusesTheEngines)
{
    addA();
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    chain->setOutputs({ qs(MixWorld::usbUID), qs(MixWorld::headphonesUID) }, "send.1");
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    EXPECT_EQ(world.tapCount(), 1u);
    // One aggregate belongs to A's tap and one joins the send's two outputs; Main plays direct and
    // needs none.
    EXPECT_EQ(world.aggregateCount(), 2u);
    // Kept as plain addresses for comparison after the second engage, which must find the same
    // engine objects instead of building new ones.
    const auto* mainEngine = chain->routing().destinationEngine("main");
    const auto* sendEngine = chain->routing().destinationEngine("send.1");

    chain->disengage();
    EXPECT_EQ(chain->statusLine(), "Idle.");
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
    run(0.5);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance) << "A plays direct again";

    chain->engage();
    EXPECT_EQ(chain->routing().destinationEngine("main"), mainEngine);
    EXPECT_EQ(chain->routing().destinationEngine("send.1"), sendEngine);
    run(1.0);
    EXPECT_NEAR(heardA(world.usb), MixWorld::kToneLevel, kTolerance);
}

TEST_F(MixRoad, MetersReadTheSourcesAndNoUnderrunsInAMinute)
{
    addA();
    addB();
    chain->engage();
    // The engines start before the taps deliver: each edge may find its ring empty once, at the
    // very first cycle. From then on, not once.
    run(0.5);
    // Underruns are counted from here on, so the start-up allowance of one for each of the two
    // sources does not hide a later one.
    const auto atStart = chain->underruns();
    EXPECT_LE(atStart, 2u);
    // 240 ticks of 0.25 s make 60 s. The meters are refreshed and checked on each tick, and the
    // ASSERTs stop at the first bad reading instead of reporting it up to 240 times.
    for (int tick = 0; tick < 240; ++tick) {
        world.advance(0.25);
        chain->refreshMeters();
        ASSERT_NEAR(chain->sourcePeaks().at(appA()), MixWorld::kToneLevel, 0.01) << "tick " << tick;
        ASSERT_NEAR(chain->sourcePeaks().at(appB()), MixWorld::kToneLevel, 0.01) << "tick " << tick;
    }
    EXPECT_EQ(chain->underruns(), atStart) << "underruns over 60 s of steady play";
    EXPECT_EQ(chain->shortReadFrames(), 0u) << "nothing ran short either";
    // The speakers run on the taps' clock: the edge rings add nothing to their presentation latency
    // (240 + 48 frames at 48 kHz); no inserts.
    EXPECT_NEAR(chain->latencyMs(), 288.0 / 48.0, 0.05);
}

} // namespace
} // namespace olbrix::test
