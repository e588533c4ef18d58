/*
 * Plays tones through aggregate devices and listens at the sub-devices' monitors. One test runs
 * two outputs on slightly different clocks for a minute and counts breaks in the tone, with and
 * without drift compensation. The other checks that an aggregate that is not stacked hands out
 * separate buffers for its sub-devices. Both run in emulated time, so the sound exists only once
 * the world has been advanced.
 */
#include "IORecorder.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace olbrix::test;

namespace {

// The one parameter becomes the "drift" flag of sub-device B and decides which outcome is
// expected.
struct DriftCase {
    bool compensated;
};

class MultiOutputDrift : public ::testing::TestWithParam<DriftCase> { };

// Two outputs whose clocks are 100 ppm apart play one aggregate for a minute.
TEST_P(MultiOutputDrift, ASubDeviceOnAnotherClockSlipsUnlessCompensated)
{
    EmulatedWorld world;
    hal::DeviceDescription a;
    a.uid = "drift.a";
    a.name = "A";
    a.outputStreams = { 2 };
    // B copies A's streams and other settings, so apart from its identity the clock is the only
    // difference between them.
    hal::DeviceDescription b = a;
    b.uid = "drift.b";
    b.name = "B";
    b.driftPPM = 100;
    const hal::ObjectID idA = world.server().addDevice(a);
    const hal::ObjectID idB = world.server().addDevice(b);
    // Silences the world's player process, so that what the monitors hear comes from the aggregate
    // alone.
    world.server().setProcessRunningOutput(world.player, false);

    // A is the master and gives the aggregate its clock; B has to follow a clock that is not its
    // own.
    const hal::Dictionary description { { "name", "Out" }, { "uid", "agg.drift" }, { "private", true },
        { "stacked", true }, { "master", "drift.a" },
        { "subdevices",
            hal::PropertyArray { hal::Dictionary { { "uid", "drift.a" }, { "drift", false } },
                hal::Dictionary { { "uid", "drift.b" }, { "drift", GetParam().compensated } } } } };
    hal::ObjectID aggregate = 0;
    ASSERT_EQ(hal::createAggregateDevice(description, &aggregate), hal::kNoError);
    IORecorder player(aggregate, 0, 0);
    player.renderSine(1000.0, 0.5, 48000);
    ASSERT_EQ(player.create(), hal::kNoError);
    ASSERT_EQ(player.start(), hal::kNoError);

    world.advance(1.0); // the aggregate's first cycles reach the outputs
    int slipsA = 0;
    int slipsB = 0;
    // Twelve steps of 5 s make the minute, each reading back just the 5 s it advanced. At 48000
    // frames a second, 100 ppm is 4.8 frames per second, about 288 over the run, so an
    // uncompensated B has ample time to slip.
    for (int step = 0; step < 12; ++step) {
        world.advance(5.0);
        const auto heardA = channel(world.server().monitorSeconds(idA, 5.0), 2, 0);
        const auto heardB = channel(world.server().monitorSeconds(idB, 5.0), 2, 0);
        ASSERT_NEAR(peak(heardA), 0.5, 0.01);
        slipsA += countDiscontinuities(heardA);
        slipsB += countDiscontinuities(heardB);
        if (GetParam().compensated) {
            // A short window: B's frames carry the tone 100 ppm lower, as the clocks differ.
            const std::span<const float> tail(heardB.end() - 12000, heardB.end());
            EXPECT_NEAR(toneAmplitude(tail, 48000, 1000.0), 0.5, 0.01) << "at " << 5 * step << " s";
        }
    }
    RecordProperty("slipsB", slipsB);
    EXPECT_EQ(slipsA, 0) << "the clock device never slips";
    if (GetParam().compensated)
        EXPECT_EQ(slipsB, 0);
    else
        EXPECT_GT(slipsB, 0);
}

// The lambda names the two instances by outcome instead of by index.
INSTANTIATE_TEST_SUITE_P(Compensation, MultiOutputDrift,
    ::testing::Values(DriftCase { true }, DriftCase { false }),
    [](const auto& info) { return info.param.compensated ? "compensated" : "uncompensated"; });

TEST(MultiOutput, ANonStackedAggregateGivesEachSubDeviceItsOwnChannels)
{
    EmulatedWorld world;
    world.server().setProcessRunningOutput(world.player, false);
    const hal::Dictionary description { { "name", "Out" }, { "uid", "agg.wide" }, { "private", true },
        { "stacked", false }, { "master", "test.speakers" },
        { "subdevices",
            hal::PropertyArray { hal::Dictionary { { "uid", "test.speakers" } },
                hal::Dictionary { { "uid", "test.usb" }, { "drift", true } } } } };
    hal::ObjectID aggregate = 0;
    ASSERT_EQ(hal::createAggregateDevice(description, &aggregate), hal::kNoError);
    // One buffer per sub-device's stream: the second one goes to the USB interface only.
    std::atomic<std::uint32_t> buffers { 0 };
    dispatch::Queue queue("test.wide");
    hal::IOProcID proc = nullptr;
    ASSERT_EQ(hal::createIOProcIDWithBlock(&proc, aggregate, queue,
                  [&](auto, auto, auto, hal::AudioBufferList* out, auto) {
                      buffers = out->mNumberBuffers;
                      // Touches the second buffer and leaves the first as it was handed over, so
                      // the exact zero expected at the speakers also requires that buffer to
                      // arrive silent.
                      auto* samples = static_cast<float*>(out->mBuffers[1].mData);
                      // The size is in bytes and a float sample takes 4, hence the division.
                      for (std::uint32_t i = 0; i < out->mBuffers[1].mDataByteSize / 4; ++i)
                          samples[i] = 0.5f;
                  }),
        hal::kNoError);
    hal::deviceStart(aggregate, proc);
    world.advance(1.0);
    EXPECT_EQ(buffers.load(), 2u);
    EXPECT_EQ(peak(world.server().monitorSeconds(world.speakers, 0.5)), 0.0f);
    EXPECT_NEAR(peak(world.server().monitorSeconds(world.usb, 0.5)), 0.5f, 1e-4);
    hal::deviceStop(aggregate, proc);
    hal::destroyIOProcID(aggregate, proc);
    // Flushes the queue before the captured counter goes out of scope.
    queue.sync([] {});
}

} // namespace
