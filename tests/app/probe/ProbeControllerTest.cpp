/*
 * Tests the probe controller against an emulated audio world, in which run() lets time pass and
 * toneAt() measures how loud a frequency is on a device. The controller feeds an engine through a
 * ring, either with a synthetic tone or with a tap on a chosen app. The tests start one source,
 * switch or bypass it, and compare the status line, the timers and the counters with what the
 * speakers play. Since flips have a delayed half, the length of each run() decides which half has
 * happened.
 */
#include "audio/ProbeEngine.h"
#include "support/ProbeFixture.h"
#include "support/SignalAnalysis.h"

namespace olbrix::test {
namespace {

using Probe = ProbeFixture;
using Permission = CapturePermission::Status;

const QString kIdle = QStringLiteral("Idle. Nothing asks for capture permission.");

// A new controller is engaged and set to the test tone, yet neither it nor its engine runs until
// asked.
TEST_F(Probe, StartsIdleAndStartsNothing)
{
    EXPECT_FALSE(probe->isRunning());
    EXPECT_EQ(probe->sourceMode(), ProbeController::SourceMode::synthetic);
    EXPECT_TRUE(probe->engaged());
    EXPECT_FALSE(probe->tapArmed());
    EXPECT_EQ(probe->statusLine(), kIdle);
    EXPECT_FALSE(probe->lastFlipMethod());
    EXPECT_EQ(ProbeController::rawValue(ProbeController::SourceMode::synthetic), "Test tone");
    EXPECT_EQ(ProbeController::rawValue(ProbeController::SourceMode::liveTap), "Live tap");
    EXPECT_FALSE(probe->engine().isRunning());
}

TEST_F(Probe, ArmingWithoutATargetOnlySaysSo)
{
    probe->armTap();
    EXPECT_EQ(probe->statusLine(), "Pick a target app first.");
    EXPECT_FALSE(probe->isRunning());
    EXPECT_FALSE(probe->engine().isRunning());
    EXPECT_FALSE(probe->isMeterTimerActive());
}

TEST_F(Probe, ArmingDuringTheToneHandsTheRingToTheTap)
{
    // App A is silenced so that it adds nothing to the speakers while the tone is measured.
    world.server().setProcessRunningOutput(world.appA, false);
    probe->startSynthetic();
    run(0.5);
    EXPECT_NEAR(world.toneAt(world.speakers, 1000.0, 0.2), 0.4, 0.01);

    probe->setSelectedProcessID(world.appB);
    probe->armTap();
    ASSERT_TRUE(probe->tapArmed()) << probe->statusLine().toStdString();
    EXPECT_EQ(probe->sourceMode(), ProbeController::SourceMode::liveTap);
    EXPECT_TRUE(probe->isRunning());
    EXPECT_TRUE(probe->isStatsTimerActive());
    EXPECT_EQ(permission->status(), Permission::authorized);
    EXPECT_FALSE(probe->traceLines().isEmpty());
    // A short run, so that a remainder of the tone still waiting in the ring would show up in the
    // measurement.
    run(0.05);
    EXPECT_LT(world.toneAt(world.speakers, 1000.0, 0.03), 0.01)
        << "what the tone left in the ring is not played";
    run(0.5);
    EXPECT_LT(world.toneAt(world.speakers, 1000.0, 0.3), 0.002) << "the tone stopped";
    // The level tells the two paths apart: B heard directly as well as through the bench would not
    // keep its single level.
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyB, 0.3), MixWorld::kToneLevel, 0.015)
        << "B is heard once, through the bench";
}

TEST_F(Probe, ATapThatFailsDuringTheToneLeavesTheBenchRunningOnSilence)
{
    probe->startSynthetic();
    run(0.2);
    // Permission is withdrawn while the engine already runs, so arming fails after the switch away
    // from the tone has begun. The engine is left running with nothing writing to its ring, which
    // is why underruns pile up.
    world.server().setCapturePermission(false);
    probe->setSelectedProcessID(world.appA);
    probe->armTap();
    EXPECT_FALSE(probe->tapArmed());
    EXPECT_TRUE(probe->statusLine().startsWith("Tap failed: ")) << probe->statusLine().toStdString();
    EXPECT_TRUE(probe->statusLine().endsWith(
        ". If capture was denied, allow it with \u201cOpen Capture Permission Settings\u201d."));
    EXPECT_EQ(permission->status(), Permission::denied);
    EXPECT_FALSE(probe->traceLines().isEmpty());
    EXPECT_TRUE(probe->isRunning());
    run(0.5);
    EXPECT_GT(probe->underruns(), 10u) << "the engine plays an empty ring";

    const QString status = probe->statusLine();
    // The status must keep the tap's failure, not be replaced by a message about the tone.
    probe->startSynthetic(); // the engine runs: nothing
    EXPECT_EQ(probe->statusLine(), status);

    probe->stopAll();
    EXPECT_EQ(probe->statusLine(), kIdle);
    EXPECT_EQ(probe->peak(), 0.0f);
    EXPECT_EQ(probe->latencyMs(), 0.0);
    const quint64 kept = probe->underruns();
    EXPECT_GT(kept, 0u) << "kept after stopping";
    probe->startSynthetic();
    ASSERT_TRUE(probe->isRunning());
    run(0.5);
    // Equality shows two things: the count was not reset by the restart, and half a second of tone
    // added no underrun of its own.
    EXPECT_EQ(probe->underruns(), kept) << "the count goes on from the engine's total";
}

TEST_F(Probe, AnEngineThatCannotStartIsReported)
{
    // The fault makes the device refuse to start, so the controller has to report it and leave its
    // meter timer off.
    hal::FaultRule rule;
    rule.call = hal::Call::deviceStart;
    world.server().injectFault(rule);
    probe->startSynthetic();
    EXPECT_FALSE(probe->isRunning());
    EXPECT_TRUE(probe->statusLine().startsWith("Engine failed to start: "))
        << probe->statusLine().toStdString();
    EXPECT_FALSE(probe->isMeterTimerActive());
}

TEST_F(Probe, WithoutATapTheFlipOnlyMovesTheGate)
{
    world.server().setProcessRunningOutput(world.appA, false);
    probe->startSynthetic();
    run(0.3);
    probe->setEngaged(false);
    EXPECT_FALSE(probe->engaged());
    run(0.3);
    EXPECT_LT(world.toneAt(world.speakers, 1000.0, 0.2), 0.002) << "produced but not heard";
    // Tells a closed gate from a stopped tone: without a writer the ring would run empty and
    // underruns would be counted, as in the failed tap above.
    EXPECT_EQ(probe->underruns(), 0u);
    EXPECT_GT(probe->latencyMs(), 6.0) << "the ring keeps being fed";
    // With no tap armed there was nothing to flip, so no method is recorded.
    EXPECT_FALSE(probe->lastFlipMethod());
    probe->setEngaged(true);
    run(0.3);
    EXPECT_NEAR(world.toneAt(world.speakers, 1000.0, 0.2), 0.4, 0.01);
}

TEST_F(Probe, TheSecondHalvesOfAFlipComeLater)
{
    separateA();
    probe->setSelectedProcessID(world.appA);
    probe->armTap();
    ASSERT_TRUE(probe->tapArmed());
    const QString armed = probe->statusLine();
    run(0.3);

    // Disengaging closes the gate first and flips the tap 50 ms later. The two runs of 30 ms look
    // at 30 ms, where the status is still the armed one, and at 60 ms, where the bypass is
    // reported.
    probe->setEngaged(false);
    run(0.03);
    EXPECT_EQ(probe->statusLine(), armed) << "the tap flips 50 ms later";
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.005), 0.01) << "the gate closed at once";
    run(0.03);
    EXPECT_EQ(probe->statusLine(), "BYPASS (live property set): app plays direct, engine silent.");

    // Engaging goes the other way round: the tap flips at once and the gate follows after 30 ms.
    // At 20 ms the app is silent on both paths, and at 120 ms it is heard through the engine.
    probe->setEngaged(true);
    EXPECT_EQ(probe->statusLine(), "ENGAGED (live property set): app muted at the tap, engine re-emitting.");
    run(0.02);
    EXPECT_LT(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.005), 0.01)
        << "the gate opens 30 ms later";
    run(0.1);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.05), MixWorld::kToneLevel, 0.02);
}

TEST_F(Probe, DisarmingKeepsTheEngineAndStatisticsKeepTheNewestForty)
{
    probe->setSelectedProcessID(world.appA);
    probe->armTap();
    ASSERT_TRUE(probe->tapArmed());
    run(1.0);
    ASSERT_EQ(probe->statsLines().size(), 1);
    const QString first = probe->statsLines().front();
    EXPECT_TRUE(first.startsWith("stats: cb/s=")) << first.toStdString();
    // One line is there already, so 40 more make 41. The limit of 40 drops the oldest, which is
    // why the front line is no longer the first.
    for (int i = 0; i < 40; ++i)
        probe->refreshStats();
    EXPECT_EQ(probe->statsLines().size(), 40);
    EXPECT_NE(probe->statsLines().front(), first);

    // Disarming ends the tap and its statistics timer, but the engine, the meter timer, the chosen
    // source and the collected lines stay.
    probe->disarmTap();
    EXPECT_EQ(probe->statusLine(), "Tap released.");
    EXPECT_FALSE(probe->tapArmed());
    EXPECT_TRUE(probe->isRunning());
    EXPECT_TRUE(probe->isMeterTimerActive());
    EXPECT_FALSE(probe->isStatsTimerActive());
    EXPECT_EQ(probe->sourceMode(), ProbeController::SourceMode::liveTap);
    EXPECT_EQ(probe->statsLines().size(), 40);
    EXPECT_EQ(world.tapCount(), 0u);
    run(0.3);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.2), MixWorld::kToneLevel, 0.015)
        << "A plays direct again";
}

TEST_F(Probe, ADelayedHalfAfterTheControllerIsGoneDoesNothing)
{
    probe->setSelectedProcessID(world.appA);
    probe->armTap();
    ASSERT_TRUE(probe->tapArmed());
    run(0.2);
    // Leaves the tap's flip pending for 50 ms. The controller is destroyed before that, and the
    // following run passes the moment at which the flip would have come.
    probe->setEngaged(false);
    probe.reset();
    run(0.2);
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.1), MixWorld::kToneLevel, 0.015);
}

} // namespace
} // namespace olbrix::test
