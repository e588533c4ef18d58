/*
 * Plays one continuous sine through an aggregate of two emulated outputs and counts the jumps in
 * what each output played, once with drift compensation on the second output and once without.
 * MultiOutputDevice resolves the two UIDs to one device, SinePlayer fills that device's buffers
 * from its IO proc, and the world's monitors return what came out at each end. Sound is produced
 * only as the test advances the world's clock. The player is declared after the world and the
 * aggregate's owner, so it stops before either of them goes away.
 */
#include "audio/MultiOutputDevice.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace olbrix;
using namespace olbrix::test;

namespace {

// Renders a continuous sine into every output buffer of the device it runs on.
class SinePlayer {
public:
    SinePlayer(hal::ObjectID device, double frequency, double level)
        : m_device(device)
        , m_increment(2.0 * std::numbers::pi * frequency / 48000.0)
        , m_level(level)
    {
        hal::createIOProcIDWithBlock(&m_proc, m_device, m_queue,
            [this](const hal::AudioTimeStamp*, const hal::AudioBufferList*, const hal::AudioTimeStamp*,
                hal::AudioBufferList* out, const hal::AudioTimeStamp*) { render(out); });
    }
    ~SinePlayer()
    {
        hal::deviceStop(m_device, m_proc);
        hal::destroyIOProcID(m_device, m_proc);
        // The IO block captures this, so a render still pending on m_queue has to finish before
        // the members are destroyed. The empty sync waits behind it.
        m_queue.sync([] {});
    }
    // m_proc stays null when the constructor got no proc. The result is not checked there, so the
    // failure surfaces here as an error status.
    hal::OSStatus start() { return m_proc ? hal::deviceStart(m_device, m_proc) : hal::kUnspecifiedError; }

private:
    void render(hal::AudioBufferList* out)
    {
        if (!out || out->mNumberBuffers == 0)
            return;
        const auto& first = out->mBuffers[0];
        const std::uint32_t channels = std::max<std::uint32_t>(1, first.mNumberChannels);
        // The first buffer sets the frame count: 4096 bytes of stereo float give 4096 / (2 * 4) =
        // 512 frames.
        const std::uint32_t frames = first.mDataByteSize / (channels * sizeof(float));
        for (std::uint32_t f = 0; f < frames; ++f) {
            const auto sample = float(m_level * std::sin(m_phase));
            // The phase carries over between callbacks, because a restart at each buffer would
            // itself count as a discontinuity. Wrapping at 2π keeps the value small over the long
            // run.
            m_phase = std::fmod(m_phase + m_increment, 2.0 * std::numbers::pi);
            for (std::uint32_t b = 0; b < out->mNumberBuffers; ++b) {
                auto& buffer = out->mBuffers[b];
                const std::uint32_t n = std::max<std::uint32_t>(1, buffer.mNumberChannels);
                // A buffer shorter than the first is filled only to its own end.
                if (f < buffer.mDataByteSize / (n * sizeof(float)))
                    for (std::uint32_t c = 0; c < n; ++c)
                        static_cast<float*>(buffer.mData)[f * n + c] = sample;
            }
        }
    }

    hal::ObjectID m_device;
    dispatch::Queue m_queue { "test.sine-player" };
    hal::IOProcID m_proc = nullptr;
    double m_phase = 0;
    double m_increment;
    double m_level;
};

struct DriftCase {
    bool compensated;
};

class MultiOutputDrift : public ::testing::TestWithParam<DriftCase> { };

} // namespace

// Two outputs whose clocks run 100 ppm apart play one destination's aggregate for a minute; the
// second one is heard glitch-free only with drift compensation.
TEST_P(MultiOutputDrift, SecondOutputIsCleanOnlyWithCompensation)
{
    EmulatedWorld world;
    world.server().setProcessRunningOutput(world.player, false);
    hal::DeviceDescription main;
    main.uid = "drift.main";
    main.name = "Main Output";
    main.outputStreams = { 2 };
    hal::DeviceDescription second = main;
    second.uid = "drift.second";
    second.name = "Second Output";
    // At 48000 frames a second, 100 ppm is 4.8 frames a second, or 288 over the sixty seconds
    // measured.
    second.driftPPM = 100;
    const auto mainID = world.server().addDevice(main);
    const auto secondID = world.server().addDevice(second);

    MultiOutputDevice outputs;
    const auto resolution = outputs.resolve({ "drift.main", "drift.second" }, QStringLiteral("drift.main"),
        { { "drift.second", GetParam().compensated } });
    ASSERT_TRUE(resolution.isPrivateAggregate);
    SinePlayer player(resolution.deviceID, 1000.0, 0.5);
    ASSERT_EQ(player.start(), hal::kNoError);

    // The first second is left out of the count, so start-up does not weigh on the result.
    world.advance(1.0);
    int glitchesMain = 0;
    int glitchesSecond = 0;
    for (int step = 0; step < 12; ++step) {
        world.advance(5.0);
        const auto heardMain = channel(world.server().monitorSeconds(mainID, 5.0), 2, 0);
        const auto heardSecond = channel(world.server().monitorSeconds(secondID, 5.0), 2, 0);
        // Silence has no jumps either, so without this check a dead output would pass the
        // compensated case.
        ASSERT_NEAR(peak(heardSecond), 0.5, 0.01) << "the second output plays the tone";
        glitchesMain += countDiscontinuities(heardMain);
        glitchesSecond += countDiscontinuities(heardSecond);
    }
    RecordProperty("discontinuitiesOnSecondOutput", glitchesSecond);
    std::printf("drift compensation %s: %d discontinuities on the second output in 60 s\n",
        GetParam().compensated ? "on" : "off", glitchesSecond);
    EXPECT_EQ(glitchesMain, 0) << "the clock device never slips";
    if (GetParam().compensated)
        EXPECT_EQ(glitchesSecond, 0);
    else
        EXPECT_GT(glitchesSecond, 0);
}

INSTANTIATE_TEST_SUITE_P(Compensation, MultiOutputDrift,
    ::testing::Values(DriftCase { true }, DriftCase { false }),
    [](const auto& info) { return info.param.compensated ? "on" : "off"; });
