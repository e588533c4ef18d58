/*
 * Adds an emulated input device, runs a capture session on it in virtual time and checks what
 * reaches a stereo ring at 48 kHz. The session writes the ring while the world advances; the test
 * then drains it once and judges pitch, level and continuity for each device layout. Activating
 * and invalidating are each called twice, to show that a repeat is harmless.
 */
#include "audio/AudioRingBuffer.h"
#include "audio/DeviceInputSession.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

namespace {

// Advances virtual time; true when the session handed on every cycle the device ran meanwhile (it
// does so within each cycle).
bool advanceAndDeliver(
    EmulatedWorld& world, const DeviceInputSession& session, hal::ObjectID device, double seconds)
{
    // The lead the device's count has over the session's must be the same afterwards. With 103
    // cycles and 100 callbacks it is 3, so at 203 cycles the session must stand at 200.
    const std::uint64_t cycles = world.server().cycleCount(device) - session.callbacksSinceStart();
    world.advance(seconds);
    return session.callbacksSinceStart() == world.server().cycleCount(device) - cycles;
}

struct InputCase {
    const char* name;
    double rate;
    std::vector<std::uint32_t> streams;
    double frequency;
    // The sum over all streams, so { 2, 2 } gives 4; the trace is expected to report this total.
    std::uint32_t channels;
};

class InputDevices : public ::testing::TestWithParam<InputCase> { };

} // namespace

TEST_P(InputDevices, TheSinkReceivesTheDeviceFirstTwoChannelsAt48kHz)
{
    const InputCase c = GetParam();
    EmulatedWorld world;
    hal::DeviceDescription desc;
    desc.uid = std::string("input.") + c.name;
    desc.name = c.name;
    desc.nominalSampleRate = c.rate;
    desc.inputStreams = c.streams;
    desc.inputSignal = hal::SineSignal { c.frequency, 0.5 };
    const hal::ObjectID device = world.server().addDevice(desc);
    ASSERT_NE(device, 0u);

    // Holds 65536 frames, more than the 48000 that one second brings, so nothing has to be read
    // while the world advances.
    auto ring = std::make_shared<AudioRingBuffer>(65536, 2);
    DeviceInputSession session(device, ring, 48000.0);
    session.activate();
    const QStringList expectedTrace {
        QStringLiteral("set input device %1 → status 0").arg(device),
        QStringLiteral("input format: %1.0 Hz, %2 ch").arg(qint64(c.rate)).arg(c.channels),
        QStringLiteral("converting to 48000.0 Hz, %1 ch → stereo ring").arg(c.channels),
        QStringLiteral("engine started"),
    };
    EXPECT_EQ(session.trace(), expectedTrace);
    session.activate(); // a second call changes nothing
    EXPECT_EQ(session.trace(), expectedTrace);

    ASSERT_TRUE(advanceAndDeliver(world, session, device, 1.0));
    ASSERT_GT(ring->fillLevelFrames(), 36000);
    const std::int64_t available = ring->fillLevelFrames();
    std::vector<float> block(std::size_t(available) * 2);
    const auto got = ring->read(block.data(), available);
    block.resize(std::size_t(got) * 2);
    const auto left = channel(block, 2, 0);
    const auto right = channel(block, 2, 1);
    // Skips the first 0.1 s, where the conversion starts up. The fill check above keeps the
    // unsigned subtraction from wrapping.
    const std::span<const float> settledLeft(left.data() + 4800, left.size() - 4800);
    const std::span<const float> settledRight(right.data() + 4800, right.size() - 4800);
    // Channel n of an emulated input sounds n + 1 times the tone: the right side is the device's
    // second channel (a mono device's one), never its last.
    EXPECT_NEAR(estimateFrequency(settledLeft, 48000.0), c.frequency, 1.0);
    // For the four-channel device at 1000 Hz this expects 2000 Hz; its last channel would give
    // 4000.
    EXPECT_NEAR(
        estimateFrequency(settledRight, 48000.0), c.channels == 1 ? c.frequency : 2 * c.frequency, 1.0);
    EXPECT_NEAR(peak(settledLeft), 0.5f, 0.02f);
    EXPECT_NEAR(peak(settledRight), 0.5f, 0.02f);
    EXPECT_EQ(countDiscontinuities(settledLeft), 0);
    EXPECT_GT(session.callbacksSinceStart(), 0u);
    EXPECT_NEAR(session.consumePeak(), 0.5f, 0.02f);
    // Reading the peak resets it, and no time has passed since the line above.
    EXPECT_EQ(session.consumePeak(), 0.0f);

    session.invalidate();
    EXPECT_FALSE(session.isActive());
    session.invalidate();
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Devices, InputDevices,
    ::testing::Values(InputCase { "mono44k", 44100.0, { 1 }, 1000.0, 1 },
        InputCase { "quad96k", 96000.0, { 4 }, 1000.0, 4 },
        InputCase { "twoStreams48k", 48000.0, { 2, 2 }, 700.0, 4 }),
    [](const auto& info) { return std::string(info.param.name); });
