/*
 * Drives a destination's output list, clock choice, drift flags and delay pads through the
 * controller, and reads the result from the model, the status line, the summary and the sound
 * reaching simulated devices. The settings depend on the output list, so setOutputs comes first: a
 * setting for an output outside the list is ignored, and one whose output leaves the list is
 * dropped. While disengaged, changes only update the model; while engaged, a new list, clock or
 * drift flag also rebuilds the running output, which can fail. Tests that listen add a source,
 * engage, and run virtual time before they measure a tone.
 */
#include "app/view/PresenceText.h"
#include "support/MixFixture.h"

#include <limits>

namespace olbrix::test {
namespace {

class Outputs : public MixFixture {
protected:
    const QString speakers = qs(MixWorld::speakersUID);
    const QString usb = qs(MixWorld::usbUID);
    const QString phones = qs(MixWorld::headphonesUID);
    // The text before the first engage. After a disengage the line is only "Idle.", so this
    // constant does not fit there.
    const QString idle = QStringLiteral("Idle. Engage to run audio through the mix.");
};

TEST_F(Outputs, ANewOutputListDropsSettingsOfOutputsThatLeft)
{
    chain->setOutputs({ usb, phones }, "main");
    chain->setPreferredClock(usb, "main");
    chain->setDriftEnabled(false, usb, "main");
    chain->setDriftEnabled(true, phones, "main");
    chain->setOutputDelayMs(10, usb, "main");

    chain->setOutputs({ phones }, "main");
    const auto main = *chain->destination("main");
    EXPECT_EQ(main.outputUIDs, QStringList { phones });
    EXPECT_FALSE(main.preferredClockUID);
    // The entry for the output that stays is kept although it equals the default, because it was
    // set explicitly.
    EXPECT_EQ(main.driftEnabled, (std::map<QString, bool> { { phones, true } }));
    EXPECT_TRUE(main.outputDelayMs.empty());
}

TEST_F(Outputs, AnOutputChosenAgainComesBackWithTheDefaultDrift)
{
    addA();
    chain->engage();
    chain->setOutputs({ usb, phones }, "main");
    chain->setDriftEnabled(false, phones, "main");
    // Leaving the list erases the stored "off" for the headphones, so when they return there is no
    // entry and the default, on, applies.
    chain->setOutputs({ usb }, "main");
    chain->setOutputs({ usb, phones }, "main");
    EXPECT_TRUE(chain->isDriftEnabled(phones, "main"));
    // The aggregate is built with what the view shows, not with the flag the output once had.
    const auto& trace = chain->routing().destination("main")->output().trace();
    ASSERT_FALSE(trace.isEmpty());
    // The last trace entry belongs to the latest build. It must list the headphones with drift on,
    // or the view and the device would disagree.
    EXPECT_TRUE(trace.last().endsWith("clock=" + usb + ", drift on [\"" + phones + "\"]"))
        << trace.last().toStdString();
}

TEST_F(Outputs, OrderAndRepeatsAreKept)
{
    chain->setOutputs({ phones, usb, phones }, "main");
    // The model stores the list exactly as given. Repeats are left out only where outputs are
    // counted or played.
    EXPECT_EQ(chain->destination("main")->outputUIDs, (QStringList { phones, usb, phones }));
    // Setting outputs for a send that does not exist must not create it.
    chain->setOutputs({ usb }, "send.3");
    EXPECT_EQ(chain->destinations().size(), 1u);
}

TEST_F(Outputs, WhileDisengagedOnlyTheClockDriftAndPadReport)
{
    chain->setOutputs({ usb, phones }, "main");
    EXPECT_EQ(chain->statusLine(), idle);
    chain->setPreferredClock(usb, "main");
    EXPECT_EQ(chain->statusLine(), "Clock master → " + usb);
    // No value clears the choice and hands the clock back to the default policy, which the status
    // line reports in words, not with a device id.
    chain->setPreferredClock(std::nullopt, "main");
    EXPECT_EQ(chain->statusLine(), "Clock master → default policy");
    chain->setDriftEnabled(false, phones, "main");
    EXPECT_EQ(chain->statusLine(), "Drift off for " + phones);
    chain->setDriftEnabled(true, phones, "main");
    EXPECT_EQ(chain->statusLine(), "Drift on for " + phones);
}

TEST_F(Outputs, SettingsForOutputsThatAreNotChosenAreIgnored)
{
    chain->setOutputs({ usb }, "main");
    chain->setPreferredClock(phones, "main");
    chain->setDriftEnabled(true, phones, "main");
    chain->setOutputDelayMs(20, phones, "main");
    // Here the output is a chosen one, but the destination does not exist. Like the calls above,
    // it must leave the status line untouched.
    chain->setPreferredClock(usb, "send.4");
    const auto main = *chain->destination("main");
    EXPECT_FALSE(main.preferredClockUID);
    EXPECT_TRUE(main.driftEnabled.empty());
    EXPECT_TRUE(main.outputDelayMs.empty());
    EXPECT_EQ(chain->statusLine(), idle);
}

TEST_F(Outputs, DelayPadIsLimitedToHalfASecondAndNaNIsNoChange)
{
    chain->setOutputs({ usb }, "main");
    // Values are clamped to 0 to 500 ms, infinity included. The stored value keeps its fraction
    // while the text rounds it, so 12.4 is stored as 12.4 and reported as 12.
    const struct {
        double given;
        double stored;
        const char* status;
    } cases[] = {
        { 800, 500, "Delay pad 500 ms stored for output (use Send+Delay plug-in for live path)" },
        { -5, 0, "Delay pad 0 ms stored for output (use Send+Delay plug-in for live path)" },
        { 12.4, 12.4, "Delay pad 12 ms stored for output (use Send+Delay plug-in for live path)" },
        { std::numeric_limits<double>::infinity(), 500,
            "Delay pad 500 ms stored for output (use Send+Delay plug-in for live path)" },
    };
    for (const auto& c : cases) {
        chain->setOutputDelayMs(c.given, usb, "main");
        EXPECT_EQ(chain->destination("main")->outputDelayMs.at(usb), c.stored) << c.given;
        EXPECT_EQ(chain->statusLine(), c.status);
    }
    // The infinity case ran last and left 500, which NaN must neither replace nor erase.
    chain->setOutputDelayMs(std::numeric_limits<double>::quiet_NaN(), usb, "main");
    EXPECT_EQ(chain->destination("main")->outputDelayMs.at(usb), 500);
}

TEST_F(Outputs, EffectiveDriftFlag)
{
    // The default output (the speakers) is the clock when none is chosen.
    chain->setOutputs({ usb }, "main");
    EXPECT_FALSE(chain->isDriftEnabled(usb, "main")) << "the only output";
    chain->setOutputs({ usb, phones }, "main");
    EXPECT_TRUE(chain->isDriftEnabled(usb, "main")) << "a second output without an entry";
    chain->setPreferredClock(usb, "main");
    // Stores an explicit "on" for the clock itself. The answer must still be off, because the
    // other outputs are corrected against the clock and it needs no correction.
    chain->setDriftEnabled(true, usb, "main");
    EXPECT_FALSE(chain->isDriftEnabled(usb, "main")) << "the chosen clock";
    EXPECT_TRUE(chain->isDriftEnabled(phones, "main"));
    chain->setDriftEnabled(false, phones, "main");
    EXPECT_FALSE(chain->isDriftEnabled(phones, "main")) << "an explicit entry";
    // The USB output is in the old list and the new one, so it is still the chosen clock. The
    // speakers therefore count as an ordinary output with drift on.
    chain->setOutputs({ speakers, usb }, "main");
    EXPECT_TRUE(chain->isDriftEnabled(speakers, "main")) << "the chosen clock, not the default, is the clock";
    chain->setPreferredClock(std::nullopt, "main");
    EXPECT_FALSE(chain->isDriftEnabled(speakers, "main")) << "the default output is the clock";
    EXPECT_FALSE(chain->isDriftEnabled(usb, "send.9"));
}

TEST_F(Outputs, WhileEngagedANewOutputRestartsAndReports)
{
    addA();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    chain->setOutputs({ usb, phones }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 2 outputs — OLBRIX built the aggregate, drift-compensated.");
    EXPECT_EQ(world.aggregateCount(), 2u) << "the tap's aggregate and the output aggregate";
    chain->setOutputs({ phones }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 1 output — playing direct, no aggregate.");
    // One output plays direct, so the output aggregate is gone and only the tap's remains.
    EXPECT_EQ(world.aggregateCount(), 1u);
}

// The status line never names a send that is gone, nor counts destinations that changed since.
TEST_F(Outputs, TheStatusLineFollowsTheSendsItSpeaksOf)
{
    addA();
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    chain->addSend();
    // The count takes in a send that has no output yet, and adding the send refreshes it.
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 2 destinations");
    chain->setOutputs({ usb }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    // The line now speaks of Send 1 and no longer counts destinations, so another send gives no
    // reason to replace it.
    chain->addSend();
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    chain->removeSend("send.2"); // not the one spoken of
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    chain->removeSend("send.1");
    EXPECT_EQ(chain->statusLine(), "Removed Send 1.");

    chain->disengage();
    // Engaging again brings back the counting text, so adding and removing a send moves the count
    // to 2 and back to 1.
    chain->engage();
    chain->addSend();
    chain->removeSend("send.3");
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    chain->disengage();
    chain->addSend(); // idle: nothing counted, nothing said
    EXPECT_EQ(chain->statusLine(), "Idle.");
}

// "drift-compensated" only while every output but the clock has drift on; the chosen clock's own
// flag does not count.
TEST_F(Outputs, TheSummarySaysHowManyOutputsPlayWithoutDriftCompensation)
{
    addA();
    chain->setOutputs({ speakers, usb, phones }, "main");
    chain->engage();
    EXPECT_EQ(chain->outputSummary("main"), "3 outputs — OLBRIX built the aggregate, drift-compensated.");
    // No clock is chosen, so the speakers, as the default output, are the clock and the USB output
    // counts as one playing without correction.
    chain->setDriftEnabled(false, usb, "main");
    EXPECT_EQ(chain->outputSummary("main"), "3 outputs — OLBRIX built the aggregate, drift off for 1.");
    chain->setDriftEnabled(false, phones, "main");
    EXPECT_EQ(chain->outputSummary("main"), "3 outputs — OLBRIX built the aggregate, drift off for 2.");
    // Both USB and headphones are off by now, but USB becomes the clock and drops out of the
    // count, which leaves 1.
    chain->setPreferredClock(usb, "main");
    EXPECT_EQ(chain->outputSummary("main"), "3 outputs — OLBRIX built the aggregate, drift off for 1.")
        << "the clock plays without compensation by definition";
    chain->setDriftEnabled(true, phones, "main");
    EXPECT_EQ(chain->outputSummary("main"), "3 outputs — OLBRIX built the aggregate, drift-compensated.");
    chain->setDriftEnabled(false, phones, "main");
    // Dropping the speakers keeps the clock choice and both flags, since USB and headphones stay
    // in the list. Only the headphones count as off.
    chain->setOutputs({ usb, phones }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 2 outputs — OLBRIX built the aggregate, drift off for 1.");
}

// Engaging while every source waits for an output: engaged, saying so, its program heard at its own
// output until the send it feeds has one.
TEST_F(Outputs, EngagedWithEverySourceWaitingForAnOutput)
{
    addA();
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    // App A fed main from the start, so this second toggle takes that route away and leaves only
    // the send, which has no output.
    chain->toggleRoute(appA(), "main");
    chain->engage();
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_EQ(
        chain->statusLine(), "Engaged with no output — App A: the destinations it feeds have no output");
    EXPECT_TRUE(chain->playsNowhere());
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged — no output");
    run(0.5);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.45), MixWorld::kToneLevel, 0.015);

    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged");
    run(0.5);
    EXPECT_NEAR(world.toneAt(world.headphones, MixWorld::kFrequencyA, 0.45), MixWorld::kToneLevel, 0.015);
    // Once the send can play, the program is taken over: it is heard in the headphones and must
    // fall silent at the speakers, or it would sound twice.
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.45), 0.001);
}

// Main's last output taken away while engaged: the mix says so and lets its program play at its own
// output, rather than holding it muted where nothing is heard.
TEST_F(Outputs, WhileEngagedNoOutputsSaysSoAndLetsItsProgramPlay)
{
    addA();
    chain->engage();
    chain->setOutputs({}, "main");
    EXPECT_EQ(chain->statusLine(), "Main has no output. App A plays at its own output again.");
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_TRUE(chain->playsNowhere());
    run(0.5);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.45), MixWorld::kToneLevel, 0.015)
        << "A is heard at its own output";
}

// A failed restart leaves the destination stopped: the status line must say so, not claim the
// clock or drift change.
TEST_F(Outputs, AFailedRestartStaysInTheStatusLine)
{
    addA();
    chain->setOutputs({ usb, phones }, "main");
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    // Every attempt to build an aggregate now fails. Two outputs need one, so any change that
    // rebuilds main's output runs into the fault.
    fail(hal::Call::createAggregateDevice, -66);

    chain->setPreferredClock(phones, "main");
    const QString failure
        = "Could not switch Main outputs: the audio server could not build the output device";
    EXPECT_EQ(chain->statusLine(), failure);
    EXPECT_EQ(chain->destination("main")->preferredClockUID, phones) << "the choice is kept";
    // Another change means another failed attempt, so the failure text stays where "Drift off for"
    // would otherwise appear.
    chain->setDriftEnabled(false, usb, "main");
    EXPECT_EQ(chain->statusLine(), failure);
    EXPECT_TRUE(chain->isEngaged());

    world.server().clearFaults();
    // With the fault cleared, the next change rebuilds the output, and only then may its own text
    // replace the failure. The tone in the headphones proves that the destination really runs
    // again.
    chain->setDriftEnabled(true, usb, "main");
    EXPECT_EQ(chain->statusLine(), "Drift on for " + usb);
    run(0.5);
    EXPECT_NEAR(world.toneAt(world.headphones, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.02);
}

} // namespace
} // namespace olbrix::test
