// Edits made while the mix runs act on what the listener hears at once.
#include "support/MixFixture.h"

namespace olbrix::test {
namespace {

// Edits routes, outputs, gains and devices around a running mix and measures each device on its
// own, so a tone must appear where it was sent and vanish where it was not. An edit is made
// through the controller, checked at once in the status line or engine state, and checked by ear
// after run(). The teardown tests also count taps and aggregates, which must fall to zero when the
// mix ends.
class MixLiveEdit : public MixFixture {
protected:
    // Over the last quarter second, so an edit half a second ago is not in the window.
    double heardA(hal::ObjectID device) const { return world.toneAt(device, MixWorld::kFrequencyA, 0.25); }
    double heardB(hal::ObjectID device) const { return world.toneAt(device, MixWorld::kFrequencyB, 0.25); }
    static constexpr double kTolerance = 0.015;
    static constexpr double kSilence = 0.001;
};

TEST_F(MixLiveEdit, ASendMadeWhileEngagedPlaysOnceItHasOutputsAndARoute)
{
    addA();
    chain->engage();
    chain->addSend();
    auto* send = chain->routing().destinationEngine("send.1");
    ASSERT_TRUE(send);
    // The engine exists as soon as the send does, but it has no output to drive yet; setOutputs()
    // is what starts it.
    EXPECT_FALSE(send->isRunning());
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 2 destinations")
        << "the engaged line counts the new send";

    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "send.1");
    EXPECT_EQ(chain->statusLine(), "Send 1 → 1 output — playing direct, no aggregate.");
    EXPECT_TRUE(send->isRunning());
    run(0.5);
    EXPECT_LT(heardA(world.headphones), kSilence) << "no route to the send yet";

    chain->toggleRoute(appA(), "send.1");
    EXPECT_TRUE(chain->routing().isConnected(appA(), "send.1"));
    run(0.5);
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance);

    // A now has two routes, so taking Main away must silence the speakers without touching the
    // headphones.
    chain->toggleRoute(appA(), "main");
    EXPECT_FALSE(chain->routing().isConnected(appA(), "main"));
    run(0.5);
    EXPECT_LT(heardA(world.speakers), kSilence) << "Main no longer carries A";
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance);

    chain->removeSend("send.1");
    EXPECT_FALSE(chain->routing().destinationEngine("send.1"));
    EXPECT_TRUE(chain->isEngaged());
    ASSERT_EQ(chain->channels().size(), 1u);
    // The channel outlives its last route: Main was toggled off above and removing the send clears
    // the other, which leaves A in the mix but heard nowhere.
    EXPECT_TRUE(chain->channels().front().destinationIDs.isEmpty());
    run(0.5);
    EXPECT_LT(heardA(world.headphones), kSilence);
}

TEST_F(MixLiveEdit, AGainChangeIsHeardAtOnce)
{
    addA();
    addB();
    chain->engage();
    run(0.5);
    chain->setGain(appB(), 2.0f);
    chain->setGain(appA(), 0.0f);
    run(0.5);
    EXPECT_LT(heardA(world.speakers), kSilence);
    // A gain of 2 doubles the amplitude, about +6 dB, so the tolerance is doubled to stay the same
    // in relative terms.
    EXPECT_NEAR(heardB(world.speakers), 2 * MixWorld::kToneLevel, 2 * kTolerance);
}

TEST_F(MixLiveEdit, UnpluggingMainsOwnDeviceCrashesNothing)
{
    addA();
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    chain->setOutputs({ qs(MixWorld::headphonesUID) }, "send.1");
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 2 destinations");

    // Main loses its only device while the send has its own, so the two destinations must fail
    // independently.
    world.server().removeDevice(world.speakers);
    run(1.0);
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_NEAR(heardA(world.headphones), MixWorld::kToneLevel, kTolerance) << "the send keeps playing";

    // Giving Main another device is enough to bring it back; the mix is not engaged again.
    chain->setOutputs({ qs(MixWorld::usbUID) }, "main");
    EXPECT_EQ(chain->statusLine(), "Main → 1 output — playing direct, no aggregate.");
    run(1.0);
    EXPECT_NEAR(heardA(world.usb), MixWorld::kToneLevel, kTolerance);
    chain->disengage();
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
}

TEST_F(MixLiveEdit, ReleasingAnEngagedControllerLeavesNothingBehind)
{
    addA();
    chain->addSend();
    chain->setOutputs({ qs(MixWorld::usbUID), qs(MixWorld::headphonesUID) }, "send.1");
    chain->engage();
    run(0.5);
    // Destroys the controller without disengage(), so its destruction alone must release the taps
    // and aggregates and unmute A.
    chain.reset();
    world.advance(0.5);
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
    EXPECT_NEAR(heardA(world.speakers), MixWorld::kToneLevel, kTolerance) << "A plays direct again";
}

} // namespace
} // namespace olbrix::test
