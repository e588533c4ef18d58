/*
 * Runs a process tap session against the emulated audio system and checks both ends of it: what
 * lands in the ring buffer and what a listener at the speakers still hears. The fixture starts a 1
 * kHz tone in the player process, each test opens a session on that process or on the whole system
 * mix, advances the world's clock, and then measures. Nothing is captured or played unless the
 * clock is advanced, so a mode change can be heard only after a further advance. Trace lines and
 * statistics are checked alongside the sound, and injected faults force the recreate and fallback
 * paths.
 */
#include "audio/AudioRingBuffer.h"
#include "audio/CoreAudioError.h"
#include "audio/ProcessTapSession.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/LogCapture.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;
using Session = ProcessTapSession;
using Mode = Session::MuteMode;

namespace {

constexpr double kTapRate = 48000.0;
// 10^(-12/20) = 0.2512, the linear peak that corresponds to -12 dBFS.
constexpr double kTapSessionMinus12dB = 0.25118864315095801; // -12 dBFS peak

class TapE2E : public ::testing::Test {
protected:
    TapE2E()
    {
        world.server().setProcessSignal(world.player, hal::SineSignal { 1000.0, kTapSessionMinus12dB });
        world.advance(0.2);
    }

    // Everything the ring holds now, left channel.
    std::vector<float> drainRingLeft()
    {
        // The fill level is in frames and the ring holds interleaved stereo, so the buffer needs
        // two floats per frame: 24000 frames take 48000 floats and give 24000 left samples.
        std::vector<float> all(std::size_t(ring->fillLevelFrames()) * 2);
        ring->read(all.data(), ring->fillLevelFrames());
        return channel(all, 2, 0);
    }

    // What a listener at the speakers heard in the last `seconds`, left channel.
    std::vector<float> heardAtSpeakers(double seconds = 0.25)
    {
        // The window ends at the present moment. The tests advance 0.5 s after a change, so that
        // the default 0.25 s holds no sound from before it.
        return channel(world.server().monitorSeconds(world.speakers, seconds), 2, 0);
    }

    bool speakersCarryTheTone()
    {
        const auto heard = heardAtSpeakers();
        return std::abs(toneAmplitude(heard, kTapRate, 1000.0) - kTapSessionMinus12dB) < 0.01;
    }

    // A peak below 1e-6 is under -120 dBFS, which rules out a tone that is merely turned down.
    bool speakersSilent() { return peak(heardAtSpeakers()) < 1e-6f; }

    std::vector<hal::ObjectID> taps()
    {
        std::uint32_t size = 0;
        hal::getPropertyDataSize(hal::kSystemObject, { hal::kSelectorTaps }, 0, nullptr, &size);
        // The size comes back in bytes with 4 per object ID, so 8 bytes mean two taps. With no
        // taps there is nothing to fetch, and the second call is skipped.
        std::vector<hal::ObjectID> ids(size / 4);
        if (!ids.empty())
            hal::getPropertyData(hal::kSystemObject, { hal::kSelectorTaps }, 0, nullptr, &size, ids.data());
        return ids;
    }

    // Sessions are locals of the test bodies, so they are gone before the fixture destroys the
    // world they run in.
    EmulatedWorld world;
    std::shared_ptr<AudioRingBuffer> ring = std::make_shared<AudioRingBuffer>(65536, 2);
};

} // namespace

TEST_F(TapE2E, EngagedTapCarriesTheToneAndSilencesTheSpeakersUntilInvalidated)
{
    // Without this baseline, the silence checked later could come from a tone that never played.
    ASSERT_TRUE(speakersCarryTheTone());
    Session session(Session::TapTarget::process(world.player), ring, Mode::engaged);
    session.activate();
    ASSERT_TRUE(session.isActive());
    EXPECT_EQ(session.aggregateLayout(), Session::AggregateLayout::tapOnly);
    world.advance(0.5);

    const auto captured = drainRingLeft();
    // Half a second at 48 kHz is 24000 frames; the lower bound leaves room for the start of
    // capture.
    ASSERT_GT(captured.size(), 20000u);
    EXPECT_NEAR(estimateFrequency(captured, kTapRate), 1000.0, 0.5);
    EXPECT_NEAR(toDbfs(toneAmplitude(captured, kTapRate, 1000.0)), -12.0, 0.1);
    // The tone's amplitude shows that the level is right, and the peak shows that nothing else was
    // added on top of it.
    EXPECT_NEAR(toDbfs(peak(captured)), -12.0, 0.1);
    EXPECT_EQ(countDiscontinuities(captured), 0);
    EXPECT_TRUE(speakersSilent());

    session.invalidate();
    world.advance(0.5);
    EXPECT_TRUE(speakersCarryTheTone());
    EXPECT_TRUE(taps().empty());
}

TEST_F(TapE2E, BypassTapLeavesTheToneAudible)
{
    Session session(Session::TapTarget::process(world.player), ring, Mode::bypass);
    session.activate();
    world.advance(0.5);
    EXPECT_NEAR(toneAmplitude(drainRingLeft(), kTapRate, 1000.0), kTapSessionMinus12dB, 0.005);
    EXPECT_TRUE(speakersCarryTheTone());
}

TEST_F(TapE2E, SetModeFlipsTheSpeakersLive)
{
    // Opened before the session, so that it is listening when the first line is logged.
    oslog::LogCapture log("tap");
    Session session(Session::TapTarget::process(world.player), ring, Mode::engaged);
    session.activate();
    world.advance(0.5);
    ASSERT_TRUE(speakersSilent());

    // The return value tells which way the flip was made: the running tap was changed in place and
    // not replaced.
    EXPECT_EQ(session.setMode(Mode::bypass), Session::MuteFlipMethod::liveSet);
    EXPECT_EQ(session.trace().back(), QStringLiteral("mute flip to bypass via live set → status 0"));
    world.advance(0.5);
    EXPECT_TRUE(speakersCarryTheTone());

    EXPECT_EQ(session.setMode(Mode::engaged), Session::MuteFlipMethod::liveSet);
    world.advance(0.5);
    EXPECT_TRUE(speakersSilent());
    const auto lines = session.trace().size();
    // Asking for the mode already in force still answers liveSet, but it leaves the trace and the
    // log as they were. The last log line is therefore still the one from the previous flip.
    EXPECT_EQ(session.setMode(Mode::engaged), Session::MuteFlipMethod::liveSet);
    EXPECT_EQ(session.trace().size(), lines) << "the current mode writes no trace line";
    EXPECT_EQ(log.messages().back(), "mute flip to engaged via live set → status 0");
    // The ring heard the tone all along.
    EXPECT_NEAR(toneAmplitude(drainRingLeft(), kTapRate, 1000.0), kTapSessionMinus12dB, 0.005);
}

TEST_F(TapE2E, AFailedLiveSetRecreatesTheTap)
{
    Session session(Session::TapTarget::process(world.player), ring, Mode::engaged);
    session.activate();
    // The fault hits a single write of the tap description. The live change fails, and the session
    // falls back to building a new tap in the requested mode.
    hal::FaultRule rule;
    rule.call = hal::Call::setPropertyData;
    rule.selector = hal::kSelectorTapDescription;
    rule.count = 1;
    world.server().injectFault(rule);
    EXPECT_EQ(session.setMode(Mode::bypass), Session::MuteFlipMethod::recreate);
    EXPECT_TRUE(session.isActive());
    // The session was first activated as engaged, so a first line that says bypass shows that the
    // trace starts afresh with the recreated tap.
    EXPECT_TRUE(session.trace().front().endsWith(QStringLiteral("mute=bypass")))
        << session.trace().front().toStdString();
    world.advance(0.5);
    EXPECT_TRUE(speakersCarryTheTone());
    // Exactly one tap means the old one was removed; left in place, it would still be muting the
    // player.
    EXPECT_EQ(taps().size(), 1u);
}

TEST_F(TapE2E, SystemMixCarriesEveryApplicationButThisOne)
{
    const auto second = world.server().spawnProcess({ world.pids.next(), "org.example.second", "Second",
        hal::SineSignal { 300.0, 0.125 }, 0, true, false });
    const auto own = world.server().ownProcess();
    // The test's own process has to be playing for the exclusion to prove anything. Each of the
    // three sources gets its own frequency, so they can be told apart in the mix.
    world.server().setProcessSignal(own, hal::SineSignal { 2500.0, 0.2 });
    world.server().setProcessRunningOutput(own, true);

    Session session(Session::TapTarget::systemMix(), ring, Mode::bypass);
    session.activate();
    EXPECT_EQ(session.trace().front(),
        QStringLiteral("tap description: system mix excluding own process object %1, mute=bypass").arg(own));
    world.advance(0.5);
    const auto captured = drainRingLeft();
    EXPECT_NEAR(toneAmplitude(captured, kTapRate, 1000.0), kTapSessionMinus12dB, 0.005);
    EXPECT_NEAR(toneAmplitude(captured, kTapRate, 300.0), 0.125, 0.005);
    // The limit is one hundredth of the 0.2 at which this process plays.
    EXPECT_LT(toneAmplitude(captured, kTapRate, 2500.0), 0.002) << "the application's own sound is left out";
    (void)second;
}

TEST_F(TapE2E, SystemMixWithoutItsOwnProcessStillActivates)
{
    // Only the lookup from process ID to process object fails. The session then has no object to
    // exclude, shown as 0 in its description line, and taps the whole mix instead of giving up.
    hal::FaultRule rule;
    rule.selector = hal::kSelectorTranslatePIDToProcess;
    world.server().injectFault(rule);
    Session session(Session::TapTarget::systemMix(), ring, Mode::engaged);
    session.activate();
    ASSERT_GE(session.trace().size(), 2);
    EXPECT_TRUE(session.trace()[0].startsWith(QStringLiteral("own process object unreadable (")))
        << session.trace()[0].toStdString();
    EXPECT_TRUE(session.trace()[0].endsWith(QStringLiteral("): tapping the whole mix")));
    EXPECT_EQ(session.trace()[1],
        QStringLiteral("tap description: system mix excluding own process object 0, mute=engaged"));
    world.advance(0.5);
    EXPECT_NEAR(toneAmplitude(drainRingLeft(), kTapRate, 1000.0), kTapSessionMinus12dB, 0.005);
    EXPECT_TRUE(speakersSilent());
}

TEST_F(TapE2E, ActivationTracesEveryStep)
{
    oslog::LogCapture log("tap");
    Session session(Session::TapTarget::process(world.player), ring, Mode::engaged);
    session.activate();
    const auto& trace = session.trace();
    // The number and order of the lines are fixed here, so a trace line added to activation has to
    // be added to this test as well.
    ASSERT_EQ(trace.size(), 8);
    EXPECT_EQ(trace[0],
        QStringLiteral("tap description: stereo mixdown of process object %1, mute=engaged")
            .arg(world.player));
    EXPECT_TRUE(trace[1].startsWith(QStringLiteral("AudioHardwareCreateProcessTap → status 0, tapID ")));
    EXPECT_EQ(trace[2], QStringLiteral("tap format: 48000.0 Hz, 2 ch, formatID 1819304813"));
    EXPECT_TRUE(trace[3].startsWith(
        QStringLiteral("AudioHardwareCreateAggregateDevice (tap-only aggregate) → status 0, id ")));
    EXPECT_EQ(trace[4], QStringLiteral("aggregate input stream[0]: 2 ch"));
    // A tap-only aggregate has a single input stream, so the tap is found at index 0. The fallback
    // test shows the index moving when a device brings streams of its own.
    EXPECT_EQ(trace[5], QStringLiteral("reading input buffer[0] as the tap stream (2 ch)"));
    EXPECT_EQ(trace[6], QStringLiteral("AudioDeviceCreateIOProcIDWithBlock → status 0"));
    EXPECT_EQ(trace[7], QStringLiteral("AudioDeviceStart → status 0"));
    ASSERT_EQ(log.lines().size(), 8u);
    EXPECT_EQ(log.lines()[0].subsystem, "org.olbrix.olbrix");

    session.activate(); // already active: nothing happens
    EXPECT_EQ(session.trace(), trace);
    session.invalidate();
    // A second tear-down has to be harmless, because callers may invalidate a session that is
    // already closed.
    session.invalidate();
    EXPECT_EQ(session.trace().size(), 8) << "tear-down writes no trace line";
}

TEST_F(TapE2E, StatisticsCountCallbacksFramesAndPeaks)
{
    Session session(Session::TapTarget::process(world.player), ring, Mode::engaged);
    // Before activation no buffer layout is known, so the list of peaks is empty and not a list of
    // zeros.
    const auto idle = session.consumeStats();
    EXPECT_EQ(idle.callbacks, 0u);
    EXPECT_TRUE(idle.bufferPeaks.empty());
    session.activate();
    world.advance(0.5);
    const auto stats = session.consumeStats();
    // 0.5 s is 24000 frames, so 40 callbacks allow for up to 600 frames in each. The frame count
    // below may be off by 1024 for blocks cut at either end.
    EXPECT_GE(stats.callbacks, 40u);
    EXPECT_NEAR(double(stats.framesToRing), 24000.0, 1024.0);
    ASSERT_EQ(stats.bufferPeaks.size(), 1u);
    EXPECT_NEAR(stats.bufferPeaks[0], kTapSessionMinus12dB, 0.001);
    EXPECT_EQ(stats.selectedBufferIndex, 0);
    EXPECT_EQ(stats.layoutMisses, 0u);
    // Reading the statistics resets them. No time has passed since, so the counters are 0, while
    // the peak list keeps its one entry for the known buffer at 0.0.
    const auto again = session.consumeStats();
    EXPECT_EQ(again.callbacks, 0u);
    EXPECT_EQ(again.framesToRing, 0u);
    EXPECT_EQ(again.bufferPeaks, std::vector<float> { 0.0f });
    session.invalidate();
    // The chosen buffer index is not a counter: it survives both the reset and the tear-down.
    EXPECT_EQ(session.consumeStats().selectedBufferIndex, 0);
}

TEST_F(TapE2E, FallsBackToAnAggregateWithTheOutputDevice)
{
    // The USB interface has its own stereo input stream ahead of the tap's.
    world.server().setDefaultOutputDevice(world.usb);
    // The player moves to the same device, so the tapped process plays on the output that the
    // fallback aggregate is built around.
    world.server().setProcessOutputDevice(world.player, world.usb);
    hal::FaultRule rule;
    rule.call = hal::Call::createAggregateDevice;
    // Only the tap-only attempt is refused; the second attempt, with the output device included,
    // goes through.
    rule.count = 1;
    world.server().injectFault(rule);
    Session session(Session::TapTarget::process(world.player), ring, Mode::bypass);
    session.activate();
    EXPECT_EQ(session.aggregateLayout(), Session::AggregateLayout::withSubDevice);
    EXPECT_TRUE(session.trace().contains(
        QStringLiteral("fallback: default output device %1 contributes 1 input stream(s)").arg(world.usb)));
    // The interface's own input stream takes index 0 and the tap's comes after it. Reading index 0
    // would record the interface's input in place of the player.
    EXPECT_EQ(session.tapBufferIndex(), 1);
    world.advance(0.5);
    const auto captured = drainRingLeft();
    EXPECT_NEAR(toneAmplitude(captured, kTapRate, 1000.0), kTapSessionMinus12dB, 0.005)
        << "the tap, not the interface's input";
}
