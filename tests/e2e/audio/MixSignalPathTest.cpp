/*
 * Builds small routings from tapped applications to output devices and checks, by tone level and
 * frequency, what each device lets a listener hear. Every test follows the same order: create the
 * destinations, set inserts where wanted, tap and connect the sources, start the destinations,
 * then let simulated time pass before measuring. The expected levels follow from the player's -12
 * dB tone and the trim in its path, if there is one.
 */
#include "RoutingWorld.h"
#include "support/BuiltInEffects.h"

#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

// Level tells one path from two: the trimmed tone alone is -18 dB (amplitude about 0.126). If the
// direct -12 dB sound (0.251) were still heard in phase with it, the sum would be about 0.377, or
// -8.5 dB.
TEST(MixSignalPath, ATappedApplicationThroughATrimIsHeardOnceAtTheSpeakers)
{
    RoutingWorld mix;
    // The comma operator runs the world first and then measures, so the level comes from half a
    // second of direct play.
    const double direct = (mix.world.advance(0.5), mix.levelAt(mix.world.speakers, 1000.0));
    EXPECT_NEAR(direct, -12.0, 0.2) << "the application plays directly before the mix runs";

    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    main.engine().setUnits({ trimNode(-6.0f) });
    const QString source = RoutingWorld::appSource(mix.world.player);
    mix.tapProcess(mix.world.player);
    mix.routing->connect(source, QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    ASSERT_TRUE(main.engine().isRunning());
    // Twice the stretch measured below, so the change from direct sound to mix lies outside it.
    mix.world.advance(1.0);

    const auto heard = mix.heardLeft(mix.world.speakers, 0.5);
    EXPECT_NEAR(estimateFrequency(heard, kRate), 1000.0, 0.5);
    EXPECT_NEAR(RoutingWorld::dB(toneAmplitude(heard, kRate, 1000.0)), -18.0, 0.2) << "heard once, processed";
    EXPECT_EQ(countDiscontinuities(heard), 0);
}

// The two tones differ in frequency, so each can be measured by itself in the sum. Both start at
// -12 dB and pass the one -6 dB trim, so a missing source or one applied at the wrong gain shows
// in its own figure.
TEST(MixSignalPath, TwoSourcesIntoOneDestinationAreBothHeardSummed)
{
    RoutingWorld mix;
    const hal::ObjectID second = mix.world.server().spawnProcess({ mix.world.pids.next(),
        "org.example.second", "Second", hal::SineSignal { 600.0, kMinus12dB }, 0, true, false });
    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    main.engine().setUnits({ trimNode(-6.0f) });
    for (auto process : { mix.world.player, second }) {
        mix.tapProcess(process);
        mix.routing->connect(RoutingWorld::appSource(process), QStringLiteral("main"));
    }
    mix.start(QStringLiteral("main"));
    mix.world.advance(1.0);
    EXPECT_NEAR(mix.levelAt(mix.world.speakers, 1000.0), -18.0, 0.3);
    EXPECT_NEAR(mix.levelAt(mix.world.speakers, 600.0), -18.0, 0.3);
}

// One tap feeds two edges, each ending in a destination with its own chain and device. The trim
// belongs to main alone, so -18 dB on the speakers and -12 dB on the USB device also show that
// inserts do not reach across destinations.
TEST(MixSignalPath, OneSourceIntoTwoDestinationsOnTwoDevices)
{
    RoutingWorld mix;
    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID });
    mix.destinationTo(QStringLiteral("send.1"), { mix.usbUID });
    main.engine().setUnits({ trimNode(-6.0f) });
    const QString source = RoutingWorld::appSource(mix.world.player);
    mix.tapProcess(mix.world.player);
    mix.routing->connect(source, QStringLiteral("main"));
    mix.routing->connect(source, QStringLiteral("send.1"));
    // The destinations start separately, and time moves on only after both have been started.
    mix.start(QStringLiteral("main"));
    mix.start(QStringLiteral("send.1"));
    mix.world.advance(0.1);
    mix.routing->resetUnderrunCount(); // a first cycle may run before the tap's first block
    mix.world.advance(1.0);
    EXPECT_NEAR(mix.levelAt(mix.world.speakers, 1000.0), -18.0, 0.3);
    EXPECT_NEAR(mix.levelAt(mix.world.usb, 1000.0), -12.0, 0.3) << "the send has no inserts";
    EXPECT_EQ(countDiscontinuities(mix.heardLeft(mix.world.usb, 0.5)), 0);
    EXPECT_EQ(mix.routing->underrunCount(), 0u);
}

// Two device UIDs in one destination are played through an aggregate, which has an ID once the
// destination has started and none after it stops. Both devices must carry the same tone at the
// same trimmed level.
TEST(MixSignalPath, ADestinationOnATwoDeviceAggregatePlaysToBoth)
{
    RoutingWorld mix;
    auto& main = mix.destinationTo(QStringLiteral("main"), { mix.speakersUID, mix.usbUID });
    main.engine().setUnits({ trimNode(-6.0f) });
    mix.tapProcess(mix.world.player);
    mix.routing->connect(RoutingWorld::appSource(mix.world.player), QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    // Checked before any listening, since the rest of the test is about the aggregate.
    ASSERT_TRUE(main.output().aggregateID().has_value());
    mix.world.advance(1.0);
    for (auto device : { mix.world.speakers, mix.world.usb }) {
        const auto heard = mix.heardLeft(device, 0.5);
        EXPECT_NEAR(estimateFrequency(heard, kRate), 1000.0, 0.5) << device;
        EXPECT_NEAR(RoutingWorld::dB(toneAmplitude(heard, kRate, 1000.0)), -18.0, 0.3) << device;
    }
    // Stopping must also give up the aggregate, while the destination itself stays and can still
    // be asked for its output.
    mix.routing->stopDestination(QStringLiteral("main"));
    EXPECT_FALSE(main.output().aggregateID().has_value());
}

// The mix runs at 48 kHz; a destination on a 44.1 kHz device hears it at its own pitch.
TEST(MixSignalPath, ADestinationOnADeviceAtAnotherRateKeepsThePitch)
{
    // A tone of 1000 Hz has 48 samples per period at 48 kHz. Played unconverted at 44.1 kHz it
    // would come out at 44100 / 48 = 918.75 Hz, far outside the 0.5 Hz allowed.
    RoutingWorld mix;
    hal::DeviceDescription desc;
    desc.uid = "test.headphones";
    desc.name = "Test Headphones";
    desc.transport = hal::kTransportBluetooth;
    desc.nominalSampleRate = 44100.0;
    desc.outputStreams = { 2 };
    const hal::ObjectID headphones = mix.world.server().addDevice(desc);
    // Must match the UID in the description above, which is how the destination finds the device.
    mix.destinationTo(QStringLiteral("main"), { QStringLiteral("test.headphones") });
    mix.tapProcess(mix.world.player);
    mix.routing->connect(RoutingWorld::appSource(mix.world.player), QStringLiteral("main"));
    mix.start(QStringLiteral("main"));
    mix.world.advance(0.2);
    // Leaves start-up out of the count, so the zero expected at the end covers only the second of
    // steady play.
    mix.routing->resetUnderrunCount();
    mix.world.advance(1.0);
    // Read with the device's own channel count and analysed at its own rate; taking these samples
    // as 48 kHz would turn 1000 Hz into about 1088 Hz.
    const auto heard = channel(mix.world.server().monitorSeconds(headphones, 0.5),
        mix.world.server().monitorChannels(headphones), 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(estimateFrequency(heard, 44100.0), 1000.0, 0.5);
    // This destination has no inserts, so the tone keeps its -12 dB through the rate conversion.
    EXPECT_NEAR(RoutingWorld::dB(toneAmplitude(heard, 44100.0, 1000.0)), -12.0, 0.3);
    EXPECT_EQ(countDiscontinuities(heard), 0);
    EXPECT_EQ(mix.routing->underrunCount(), 0u);
}
