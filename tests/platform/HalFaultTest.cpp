/*
 * Injects failures into the emulated server and checks that they hit the intended calls, then
 * tests sound-file playback, monitor timing and real-time pacing. A fault rule names a call and
 * may narrow it by object, selector or count; clients see the result through the ordinary calls.
 * Most tests advance emulated time by hand, while the last one runs on the wall clock and has to
 * wait for its cycles.
 */
#include "HalReads.h"
#include "platform/dispatch/MainPump.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>

using namespace olbrix::test;

namespace {

TEST(HalFaults, AFaultMatchesByCallObjectAndSelector)
{
    EmulatedWorld world;
    // All three conditions must match. The reads below each change one of them and are expected to
    // go through.
    hal::FaultRule rule;
    rule.call = hal::Call::getPropertyData;
    rule.object = world.usb;
    rule.selector = hal::kSelectorDeviceUID;
    rule.status = hal::kBadObjectError;
    const hal::FaultID fault = world.server().injectFault(rule);

    hal::String* uid = nullptr;
    EXPECT_EQ(readValue(world.usb, hal::kSelectorDeviceUID, &uid), hal::kBadObjectError);
    EXPECT_EQ(readString(world.speakers, hal::kSelectorDeviceUID), "test.speakers") << "another object";
    EXPECT_EQ(readString(world.usb, hal::kSelectorName), "Test USB Interface") << "another selector";
    std::uint32_t size = 0;
    // Asks for the size of the very property whose data read fails: the rule covers the data call
    // alone.
    EXPECT_EQ(
        hal::getPropertyDataSize(world.usb, { hal::kSelectorDeviceUID }, 0, nullptr, &size), hal::kNoError)
        << "another call";
    world.server().removeFault(fault);
    EXPECT_EQ(readString(world.usb, hal::kSelectorDeviceUID), "test.usb");
}

TEST(HalFaults, ACountedFaultWearsOffAndAnyCallCanFail)
{
    EmulatedWorld world;
    hal::FaultRule rule;
    rule.call = hal::Call::createAggregateDevice;
    rule.status = hal::kUnspecifiedError;
    // Good for one failure: the first creation uses it up and the second, with the same
    // description, succeeds.
    rule.count = 1;
    world.server().injectFault(rule);
    const hal::Dictionary description { { "uid", "agg.once" }, { "private", true } };
    hal::ObjectID id = 0;
    EXPECT_EQ(hal::createAggregateDevice(description, &id), hal::kUnspecifiedError);
    EXPECT_EQ(hal::createAggregateDevice(description, &id), hal::kNoError);

    for (hal::Call call :
        { hal::Call::createProcessTap, hal::Call::deviceStart, hal::Call::addPropertyListener }) {
        // No object, selector or count is set, so the rule applies to that call on whatever object
        // and keeps applying until it is cleared.
        hal::FaultRule any;
        any.call = call;
        any.status = hal::kIllegalOperationError;
        world.server().injectFault(any);
    }
    hal::ObjectID tap = 0;
    EXPECT_EQ(hal::createProcessTap(hal::TapDescription::stereoMixdownOfProcesses({ world.player }), &tap),
        hal::kIllegalOperationError);
    EXPECT_EQ(hal::deviceStart(world.speakers, nullptr), hal::kIllegalOperationError);
    EXPECT_EQ(hal::addPropertyListenerBlock(hal::kSystemObject, { hal::kSelectorDevices },
                  dispatch::Queue("q"), hal::makeListenerBlock([](auto, auto) {})),
        hal::kIllegalOperationError);
    world.server().clearFaults();
    // The same call with the same arguments now succeeds, so the earlier error came from the rule.
    EXPECT_EQ(hal::deviceStart(world.speakers, nullptr), hal::kNoError);
    EXPECT_EQ(hal::deviceStop(world.speakers, nullptr), hal::kNoError);
}

TEST(HalFaults, ReadsCanSucceedWithANullStringOrFewerBytes)
{
    EmulatedWorld world;
    // Compared again after the faulty read, to catch a string that was created for the caller and
    // then lost when null was returned instead.
    const auto before = hal::String::liveCount();
    hal::FaultRule null;
    null.call = hal::Call::getPropertyData;
    null.selector = hal::kSelectorDeviceUID;
    null.effect = hal::FaultRule::Effect::succeedWithNull;
    world.server().injectFault(null);
    // A non-null marker that is not dereferenced. Starting from null would not show whether the
    // read wrote anything.
    hal::String* uid = reinterpret_cast<hal::String*>(0x1);
    EXPECT_EQ(readValue(world.usb, hal::kSelectorDeviceUID, &uid), hal::kNoError);
    EXPECT_EQ(uid, nullptr);
    EXPECT_EQ(hal::String::liveCount(), before);

    hal::FaultRule shorter;
    shorter.call = hal::Call::getPropertyData;
    shorter.selector = hal::kSelectorDevices;
    shorter.effect = hal::FaultRule::Effect::truncate;
    // Six bytes is one and a half 4-byte IDs. The read is cut to whole elements, so 4 bytes come
    // back.
    shorter.bytes = 6;
    world.server().injectFault(shorter);
    hal::ObjectID ids[3] = {};
    // Goes in as the capacity, 12 bytes for three IDs, and comes out as the number of bytes
    // delivered.
    std::uint32_t size = sizeof ids;
    EXPECT_EQ(hal::getPropertyData(hal::kSystemObject, { hal::kSelectorDevices }, 0, nullptr, &size, ids),
        hal::kNoError);
    EXPECT_EQ(size, 4u);
}

TEST(HalWorld, AProcessCanPlayASoundFile)
{
    EmulatedWorld world;
    const std::string path = std::string(std::getenv("HOME")) + "/tone.wav";
    SF_INFO info {};
    // The file is mono at 44100 while the device is read as two channels at 48000, so playback has
    // to convert both.
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.4 * std::sin(2 * std::numbers::pi * 500.0 * double(i) / 44100.0));
    sf_writef_float(file, tone.data(), sf_count_t(tone.size()));
    // Closing completes the file on disk before the server opens it.
    sf_close(file);

    std::string error;
    ASSERT_TRUE(world.server().setProcessSignal(world.player, hal::SoundFileSignal { path, 1.0 }, &error));
    EXPECT_TRUE(error.empty());
    world.advance(1.0);
    const auto left = channel(world.server().monitorSeconds(world.speakers, 0.5), 2, 0);
    // Playing the frames unconverted at 48000 would raise the pitch to about 544 Hz, far outside
    // the tolerance.
    EXPECT_NEAR(estimateFrequency(left, 48000), 500.0, 1.0);
    EXPECT_NEAR(peak(left), 0.4, 0.01);

    // The call still returns true for a missing file; the problem is reported through the error
    // text alone.
    EXPECT_TRUE(world.server().setProcessSignal(
        world.player, hal::SoundFileSignal { "/nonexistent.wav", 1.0 }, &error));
    EXPECT_FALSE(error.empty()) << "an unreadable file is reported and plays silence";
}

TEST(HalWorld, TheMonitorLagsByTheDevicesLatencyAndSafetyOffset)
{
    EmulatedWorld world;
    world.advance(1.0);
    const std::uint64_t cycles = world.server().cycleCount(world.speakers);
    // One second is 48000 / 512 = 93.75 buffers. Cycles start at frames 0 to 93 * 512 = 47616,
    // which makes 94.
    EXPECT_EQ(cycles, 94u) << "cycles at 0, 512, ... frames up to one second";
    // 94 * 512 = 48128 frames were handed over, and the last 120 are still on their way: 48008
    // have been heard.
    EXPECT_EQ(world.server().monitorHeardFrames(world.speakers), cycles * 512 - 120);

    // Opening the device keeps what was heard.
    dispatch::Queue queue("test.open");
    hal::IOProcID proc = nullptr;
    // The procedure is created but not started, and no time passes, so the heard count below must
    // be exactly the same.
    ASSERT_EQ(hal::createIOProcIDWithBlock(&proc, world.speakers, queue, [](auto, auto, auto, auto, auto) {}),
        hal::kNoError);
    EXPECT_EQ(world.server().monitorHeardFrames(world.speakers), cycles * 512 - 120);
    EXPECT_GT(peak(world.server().monitorSeconds(world.speakers, 0.5)), 0.2f);
    hal::destroyIOProcID(world.speakers, proc);
}

TEST(HalWorld, ARealTimeServerRunsCyclesAtWallClockPace)
{
    // Measured from before the server exists: its clock starts with it, and a driver thread that
    // was held up catches up in one step, so only that origin bounds the cycles from below.
    const auto start = std::chrono::steady_clock::now();
    hal::EmulatedServer::Options options;
    options.clock = hal::EmulatedServer::Clock::realTime;
    hal::EmulatedServer server(options);
    hal::DeviceDescription desc;
    desc.uid = "rt";
    desc.outputStreams = { 2 };
    desc.bufferFrames = 480; // 10 ms
    const hal::ObjectID device = server.addDevice(desc);
    // Nobody uses it yet: it does not cycle. An I/O procedure makes it run, at the wall clock's pace.
    dispatch::Queue queue("test.rt");
    hal::IOProcID proc = nullptr;
    ASSERT_EQ(server.createIOProcIDWithBlock(&proc, device, queue, [](auto, auto, auto, auto, auto) {}),
        hal::kNoError);
    // Creating a procedure is not enough to make the device cycle; it takes the start below.
    EXPECT_EQ(server.cycleCount(device), 0u);
    ASSERT_EQ(server.deviceStart(device, proc), hal::kNoError);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return server.cycleCount(device) >= 10; }));
    // Cycles fall due every 10 ms from 0, so the tenth is due no earlier than 90 ms. The bound of
    // 85 leaves a little slack, and there is no upper bound because a busy machine may be late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(85));
    server.deviceStop(device, proc);
    server.destroyIOProcID(device, proc);
}

} // namespace
