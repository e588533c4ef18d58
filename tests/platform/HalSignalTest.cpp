/*
 * Plays known sines through an emulated audio world and checks what arrives at the device monitors
 * and in recordings of taps and inputs. Each test builds its own EmulatedWorld and moves its clock
 * with advance, so the order is to set something up, advance, and then look at the sound that
 * resulted. Tap tests need a longer chain: create the tap, wrap it in an aggregate device, start
 * an IORecorder on that aggregate, then advance. Levels and frequencies are compared within a
 * tolerance, while full silence is compared with exactly zero.
 */
#include "HalReads.h"
#include "IORecorder.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace olbrix::test;

namespace {

// The monitor's samples are interleaved, so channel 0 is picked out using the device's own channel
// count. Half a second at 48000 Hz gives 24000 values.
std::vector<float> heardLeft(EmulatedWorld& world, hal::ObjectID device, double seconds)
{
    return channel(world.server().monitorSeconds(device, seconds), world.server().monitorChannels(device), 0);
}

// The aggregate refers to the tap by its UUID, so pass the same description the tap was created
// from. A failure is reported with EXPECT because ASSERT macros cannot be used in a function that
// returns a value.
hal::ObjectID makeTapAggregate(const hal::TapDescription& tap, const char* uid)
{
    const hal::Dictionary description { { "name", "Tap" }, { "uid", uid }, { "private", true },
        { "stacked", false }, { "tapautostart", true },
        { "taps", hal::PropertyArray { hal::Dictionary { { "drift", true }, { "uid", tap.uuid } } } } };
    hal::ObjectID id = 0;
    EXPECT_EQ(hal::createAggregateDevice(description, &id), hal::kNoError);
    return id;
}

TEST(HalSignal, AProcessSineIsHeardAtTheDefaultOutputWhileItPlays)
{
    EmulatedWorld world;
    world.advance(1.0);
    const auto left = heardLeft(world, world.speakers, 0.5);
    ASSERT_EQ(left.size(), 24000u);
    EXPECT_NEAR(estimateFrequency(left, 48000), 440.0, 0.2);
    EXPECT_NEAR(peak(left), 0.25, 0.005);
    EXPECT_EQ(peak(heardLeft(world, world.usb, 0.5)), 0.0f) << "nothing plays to the USB interface";

    world.server().setProcessRunningOutput(world.player, false);
    world.advance(0.5);
    // The window of 0.25 s is shorter than the 0.5 s just advanced, so it holds no sound from
    // before the stop and can be compared with exact zero. Later checks leave the same margin.
    EXPECT_EQ(peak(heardLeft(world, world.speakers, 0.25)), 0.0f);

    // Moved to another device, it is heard there instead.
    world.server().setProcessOutputDevice(world.player, world.usb);
    world.server().setProcessRunningOutput(world.player, true);
    world.advance(0.5);
    EXPECT_NEAR(estimateFrequency(heardLeft(world, world.usb, 0.25), 48000), 440.0, 0.5);
    EXPECT_EQ(peak(heardLeft(world, world.speakers, 0.25)), 0.0f);
}

// The player is never told to move: removing its device makes the USB interface the default, and
// the sine turns up there. The removed device's monitor then yields no samples at all, which
// differs from a run of zeros.
TEST(HalSignal, AnUnpluggedOutputSendsItsProcessesToTheNewDefault)
{
    EmulatedWorld world;
    hal::ObjectID output = 0;
    ASSERT_TRUE(world.server().removeDevice(world.speakers));
    readValue(hal::kSystemObject, hal::kSelectorDefaultOutputDevice, &output);
    EXPECT_EQ(output, world.usb);
    world.advance(0.5);
    EXPECT_NEAR(estimateFrequency(heardLeft(world, world.usb, 0.25), 48000), 440.0, 0.5);
    EXPECT_TRUE(world.server().monitor(world.speakers, 100).empty());
}

// One row per mute behaviour, giving the expected silence at the speakers in three phases of one
// test run.
struct MuteCase {
    hal::TapMuteBehavior behavior;
    bool silentBefore; // tap exists, nobody reads it
    bool silentWhileRead;
    bool silentAfter; // reading stopped, tap still exists
};

class TapMuting : public ::testing::TestWithParam<MuteCase> { };

TEST_P(TapMuting, TheTapHearsTheProcessAndItsOutputFollowsTheMuteBehaviour)
{
    const MuteCase c = GetParam();
    EmulatedWorld world;
    auto tap = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    tap.muteBehavior = c.behavior;
    hal::ObjectID tapID = 0;
    ASSERT_EQ(hal::createProcessTap(tap, &tapID), hal::kNoError);
    const hal::ObjectID aggregate = makeTapAggregate(tap, "agg.tap");
    // Room for four seconds of stereo at 48000 Hz, well above the time this test runs. The reader
    // is declared after the world, so its destructor, which still calls the HAL, runs first.
    IORecorder reader(aggregate, 0, 48000 * 2 * 4);
    ASSERT_EQ(reader.create(), hal::kNoError);

    const auto silent = [&] { return peak(heardLeft(world, world.speakers, 0.25)) == 0.0f; };
    world.advance(0.5);
    EXPECT_EQ(silent(), c.silentBefore);

    ASSERT_EQ(reader.start(), hal::kNoError);
    world.advance(1.0);
    EXPECT_EQ(silent(), c.silentWhileRead);
    // The speakers fall silent from the first cycle after the read starts, not a cycle later.
    if (c.silentWhileRead && !c.silentBefore) {
        const auto second = heardLeft(world, world.speakers, 1.0);
        const auto firstSilent = std::find_if(second.rbegin(), second.rend(), [](float v) { return v != 0; });
        EXPECT_LE(std::distance(second.rbegin(), firstSilent), 48000 - 120 + 512 + 1);
    }
    // The count is in interleaved samples, so 48000 of them are 24000 stereo frames, the last half
    // second. That skips whatever happened while the tap was starting.
    const auto heard = reader.recordedTail(48000);
    ASSERT_EQ(reader.channels(), 2u);
    const auto left = channel(heard, 2, 0);
    // The tap must carry the full 0.25 level in every row, including those where the speakers are
    // muted: muting affects the output, not what the tap hears.
    EXPECT_NEAR(estimateFrequency(left, 48000), 440.0, 0.5);
    EXPECT_NEAR(peak(left), 0.25, 0.005);
    EXPECT_EQ(left, channel(heard, 2, 1));

    ASSERT_EQ(reader.stop(), hal::kNoError);
    world.advance(0.5);
    EXPECT_EQ(silent(), c.silentAfter);

    // The aggregate goes before the tap it refers to. Once both are gone the sine must return,
    // which would fail if a mute outlived its tap.
    hal::destroyAggregateDevice(aggregate);
    hal::destroyProcessTap(tapID);
    world.advance(0.5);
    EXPECT_FALSE(silent()) << "no tap: the process is heard again";
}

// Only mutedWhenTapped changes between phases: heard, silent while the reader runs, then heard
// again. The other two rows stay constant, so they show that starting and stopping the reader has
// no effect on them.
INSTANTIATE_TEST_SUITE_P(Behaviours, TapMuting,
    ::testing::Values(MuteCase { hal::TapMuteBehavior::unmuted, false, false, false },
        MuteCase { hal::TapMuteBehavior::muted, true, true, true },
        MuteCase { hal::TapMuteBehavior::mutedWhenTapped, false, true, false }));

TEST(HalSignal, FlippingTheMuteBehaviourLiveTakesEffectAtOnce)
{
    EmulatedWorld world;
    auto tap = hal::TapDescription::stereoMixdownOfProcesses({ world.player });
    hal::ObjectID tapID = 0;
    ASSERT_EQ(hal::createProcessTap(tap, &tapID), hal::kNoError);
    const hal::ObjectID aggregate = makeTapAggregate(tap, "agg.flip");
    IORecorder reader(aggregate, 0, 48000 * 2 * 2);
    reader.create();
    reader.start();
    world.advance(0.5);
    EXPECT_GT(peak(heardLeft(world, world.speakers, 0.25)), 0.2f);
    tap.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
    // The property's value is a pointer to a description, so the call gets the address of that
    // pointer and its size, 8 bytes on a 64-bit platform. The tap and the reader keep running
    // through the change.
    const hal::TapDescription* written = &tap;
    ASSERT_EQ(hal::setPropertyData(tapID, { hal::kSelectorTapDescription }, 0, nullptr, 8, &written),
        hal::kNoError);
    world.advance(0.5);
    EXPECT_EQ(peak(heardLeft(world, world.speakers, 0.25)), 0.0f);
}

TEST(HalSignal, ASystemMixTapLeavesOutTheExcludedProcess)
{
    EmulatedWorld world;
    // The three processes play at 440, 660 and 1500 Hz, so toneAmplitude can tell from one
    // recording which of them are in the mix and at what level.
    const hal::ObjectID other = world.server().spawnProcess(
        { world.pids.next(), "org.example.other", "Other", hal::SineSignal { 660.0, 0.25 }, 0, true, false });
    // A process that plays to another device is part of the system mix too.
    world.server().spawnProcess({ world.pids.next(), "org.example.third", "Third",
        hal::SineSignal { 1500.0, 0.1 }, world.usb, true, false });
    auto tap = hal::TapDescription::stereoGlobalTapButExcludeProcesses({ world.player });
    tap.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
    hal::ObjectID tapID = 0;
    ASSERT_EQ(hal::createProcessTap(tap, &tapID), hal::kNoError);
    IORecorder reader(makeTapAggregate(tap, "agg.mix"), 0, 48000 * 2 * 2);
    reader.create();
    reader.start();
    world.advance(1.0);
    const auto left = channel(reader.recordedTail(48000), 2, 0);
    EXPECT_NEAR(toneAmplitude(left, 48000, 660.0), 0.25, 0.01);
    EXPECT_NEAR(toneAmplitude(left, 48000, 1500.0), 0.1, 0.01);
    EXPECT_LT(toneAmplitude(left, 48000, 440.0), 0.005);
    // The excluded process is still heard where it plays; the others are muted there.
    const auto speakers = heardLeft(world, world.speakers, 0.5);
    EXPECT_NEAR(toneAmplitude(speakers, 48000, 440.0), 0.25, 0.01);
    EXPECT_LT(toneAmplitude(speakers, 48000, 660.0), 0.005);

    world.server().setProcessRunningOutput(other, false);
    world.advance(0.5);
    // By now 1.5 s have passed and the recorder holds 2 s, so it is still taking new samples. The
    // tail of 24000 samples is 0.25 s of stereo, all of it after the process stopped.
    EXPECT_LT(toneAmplitude(channel(reader.recordedTail(24000), 2, 0), 48000, 660.0), 0.005)
        << "a process that stops playing leaves the tap";
}

TEST(HalSignal, InputDevicesDeliverTheirSignalAtTheirOwnRateAndChannelCount)
{
    EmulatedWorld world;
    IORecorder mic(world.microphone, 0, 44100 * 2);
    IORecorder usb(world.usb, 0, 48000 * 2 * 2);
    ASSERT_EQ(mic.create(), hal::kNoError);
    ASSERT_EQ(usb.create(), hal::kNoError);
    mic.start();
    usb.start();
    world.advance(1.0);

    EXPECT_EQ(mic.bufferCount(), 1u);
    EXPECT_EQ(mic.channels(), 1u);
    EXPECT_EQ(mic.lastFrames(), 512u);
    // One second is 44100 / 512, about 86.1 cycles, and for the USB interface 48000 / 256 = 187.5.
    // The tolerance of one covers the cycle that is cut off at the end.
    EXPECT_NEAR(double(mic.cycles()), 44100.0 / 512, 1.0);
    EXPECT_NEAR(estimateFrequency(mic.recorded(), 44100), 300.0, 0.2);

    EXPECT_EQ(usb.channels(), 2u);
    EXPECT_EQ(usb.lastFrames(), 256u);
    EXPECT_NEAR(double(usb.cycles()), 48000.0 / 256, 1.0);
    const auto recorded = usb.recorded();
    // Channel n sounds the signal n + 1 times as fast: no two channels alike.
    EXPECT_NEAR(estimateFrequency(channel(recorded, 2, 0), 48000), 1000.0, 0.5);
    EXPECT_NEAR(estimateFrequency(channel(recorded, 2, 1), 48000), 2000.0, 0.5);
    EXPECT_NEAR(peak(channel(recorded, 2, 1)), 0.5f, 0.01f);

    mic.stop();
    const auto before = mic.cycles();
    world.advance(0.5);
    EXPECT_EQ(mic.cycles(), before) << "a stopped procedure gets no more cycles";
}

TEST(HalSignal, WhatAnIOProcedureRendersIsMixedWithTheProcessesAtTheDevice)
{
    EmulatedWorld world;
    // A capacity of zero records nothing, so this recorder serves only as a sound source.
    IORecorder player(world.speakers, 0, 0);
    player.renderSine(1000.0, 0.5, 48000);
    ASSERT_EQ(player.create(), hal::kNoError);
    player.start();
    world.advance(1.0);
    const auto left = heardLeft(world, world.speakers, 0.5);
    EXPECT_NEAR(toneAmplitude(left, 48000, 1000.0), 0.5, 0.01);
    EXPECT_NEAR(toneAmplitude(left, 48000, 440.0), 0.25, 0.01);
    // The rendered sine is produced one cycle at a time, so a phase that was not carried from
    // cycle to cycle would show here as jumps.
    EXPECT_EQ(countDiscontinuities(left), 0);
}

} // namespace
