/*
 * Checks the ready-made world of devices and applications, then what happens when a device in use
 * is unplugged. The first tests install a server of their own and must clear it and the virtual
 * timeline by hand at the end, since both are process-wide. The unplugging test uses the shared
 * test world instead. Sound is judged from the devices' monitors after emulated time has been
 * advanced.
 */
#include "HalReads.h"
#include "IORecorder.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/DefaultWorld.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace olbrix::test;

namespace {

TEST(HalDefaultWorld, OffersFourOutputsTwoInputsAndApplicationsPlayingTones)
{
    auto server = hal::EmulatedServer::makeInstalled({});
    hal::buildDefaultWorld(*server);
    const auto devices = readIDs(hal::kSystemObject, hal::kSelectorDevices);
    ASSERT_EQ(devices.size(), 6u);
    // A device with streams both ways counts in both totals, so six devices give 4 + 3 = 7.
    int outputs = 0;
    int inputs = 0;
    for (hal::ObjectID id : devices) {
        outputs += readIDs(id, hal::kSelectorStreams, hal::kScopeOutput).empty() ? 0 : 1;
        inputs += readIDs(id, hal::kSelectorStreams, hal::kScopeInput).empty() ? 0 : 1;
    }
    EXPECT_EQ(outputs, 4);
    EXPECT_EQ(inputs, 3) << "the USB interface records too";
    const hal::ObjectID speakers = server->deviceForUID("BuiltInSpeakerDevice");
    hal::ObjectID output = 0;
    readValue(hal::kSystemObject, hal::kSelectorDefaultOutputDevice, &output);
    EXPECT_EQ(output, speakers);
    EXPECT_EQ(readIDs(hal::kSystemObject, hal::kSelectorProcessObjects).size(), 5u)
        << "four applications and us";

    server->advance(1.0);
    // Reads the second half of the advanced second, clear of the start-up.
    const auto left = channel(server->monitorSeconds(speakers, 0.5), 2, 0);
    // Both tones are found in the same channel, so the applications are mixed on the default
    // output.
    EXPECT_NEAR(toneAmplitude(left, 48000, 440.0), 0.25, 0.01);
    EXPECT_NEAR(toneAmplitude(left, 48000, 880.0), 0.15, 0.01);
    // Leaves no server or timeline behind for the next test.
    hal::installServer(nullptr);
    dispatch::installVirtualTimeline(nullptr);
}

// Whatever this process's pid, no application of the default world shares it: one that did would
// be taken for this process and never offered.
TEST(HalDefaultWorld, NoApplicationHasTheRunningProcesssPid)
{
    const auto own = std::int32_t(::getpid());
    // The starts are chosen so that plain counting would give this process's pid to the fourth,
    // the second and the first of the four applications in turn.
    for (const std::int32_t first : { own - 3, own - 1, own }) {
        SCOPED_TRACE(first);
        hal::EmulatedServer::Options options;
        options.ownBundleID = "org.example.test-runner";
        auto server = hal::EmulatedServer::makeInstalled(options);
        hal::buildDefaultWorld(*server, first);
        std::vector<std::string> bundles;
        for (const hal::ObjectID process : readIDs(hal::kSystemObject, hal::kSelectorProcessObjects)) {
            // Our own process rightly has our pid, so it is left out of the comparison.
            if (process == server->ownProcess())
                continue;
            std::int32_t pid = 0;
            ASSERT_EQ(readValue(process, hal::kSelectorProcessPID, &pid), hal::kNoError);
            EXPECT_NE(pid, own);
            bundles.push_back(readString(process, hal::kSelectorProcessBundleID).value_or(""));
        }
        // The full list is compared, so an application dropped to avoid the clash would fail here
        // too.
        EXPECT_EQ(bundles,
            (std::vector<std::string> {
                "org.example.tunes", "org.example.browser", "org.example.chat", "org.example.notes" }));
        hal::ObjectID found = 0;
        // The pid to look up goes in as the qualifier. It must lead to our own process object, not
        // to one of the applications.
        ASSERT_EQ(readValue(hal::kSystemObject, hal::kSelectorTranslatePIDToProcess, &found,
                      hal::kScopeGlobal, &own, sizeof own),
            hal::kNoError);
        EXPECT_EQ(found, server->ownProcess());
        hal::installServer(nullptr);
        dispatch::installVirtualTimeline(nullptr);
    }
}

TEST(HalWorld, UnpluggingDevicesInUseStopsTheirCyclesAndNothingElse)
{
    EmulatedWorld world;
    const hal::Dictionary description { { "uid", "agg.unplug" }, { "private", true }, { "stacked", true },
        { "master", "test.speakers" },
        { "subdevices",
            hal::PropertyArray { hal::Dictionary { { "uid", "test.speakers" } },
                hal::Dictionary { { "uid", "test.usb" }, { "drift", true } } } } };
    hal::ObjectID aggregate = 0;
    ASSERT_EQ(hal::createAggregateDevice(description, &aggregate), hal::kNoError);
    // Declared after the world, so the recorders are destroyed while the server still exists.
    IORecorder player(aggregate, 0, 0);
    player.renderSine(1000.0, 0.5, 48000);
    ASSERT_EQ(player.create(), hal::kNoError);
    player.start();
    IORecorder recorder(world.usb, 0, 48000 * 2);
    ASSERT_EQ(recorder.create(), hal::kNoError);
    recorder.start();
    world.advance(0.5);
    // Shows that the tone did reach the USB interface, so its removal really interrupts something.
    EXPECT_GT(peak(world.server().monitorSeconds(world.usb, 0.25)), 0.4f);

    ASSERT_TRUE(world.server().removeDevice(world.usb));
    // Read after the removal, so the later comparison can demand exact equality.
    const auto cycles = recorder.cycles();
    world.advance(0.5);
    EXPECT_EQ(recorder.cycles(), cycles) << "an unplugged device runs no more cycles";
    EXPECT_NEAR(
        toneAmplitude(channel(world.server().monitorSeconds(world.speakers, 0.25), 2, 0), 48000, 1000.0), 0.5,
        0.01)
        << "the aggregate still plays to its remaining sub-device";
    // The ID of a removed device is refused, not quietly ignored.
    EXPECT_EQ(hal::deviceStart(world.usb, nullptr), hal::kBadDeviceError);
}

} // namespace
