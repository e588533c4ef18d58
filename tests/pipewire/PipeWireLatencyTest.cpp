// The latency figure of the mix road against what a listener hears at the output. A program plays
// clicks; once the mix takes it, they are heard where the mix takes them (the private sink the
// program then plays into, whose monitor holds what the program plays in the cycle it plays it) and
// at the output. The program's own sound at the output would come the cycle the graph's driver holds
// a buffer after what it plays when the output drives the graph, at once when another node does; so
// what the mix adds over it is the output's clicks' delay less that cycle, when the output drives
// (PipeWire's profiler tells whether it did).
// The window's figure must be that delay, whichever node drives the graph, at graph cycles of 64, 256
// and 1024 frames. (Against a program that keeps playing to the output the comparison would measure
// the program too: moved to another sink, pw-play plays a few cycles later than before.)
#include "MixRoad.h"

#include <gtest/gtest.h>
#include <iostream>

namespace olbrix::test {

namespace {

class PipeWireLatency : public MixRoadFixture { };

} // namespace

// One output, at graph cycles of 64, 256 and 1024 frames, driving the graph or following another
// sink: the output plays after the tap is read in the same cycle, so the mix adds nothing over the
// program's own sound there (it has no insert), and the figure says so.
TEST_F(PipeWireLatency, TheFigureIsTheDelayTheMixAddsAtTheOutput)
{
    eachRound("", { 64u, 256u, 1024u }, { true, false }, [&](const OutputRound& round) {
        const std::uint32_t quantum = round.quantum;
        const QString& output = round.output;
        ASSERT_TRUE(play(output));
        const Road road = measure({ output }, quantum);
        if (road.starved)
            GTEST_SKIP() << road.failure;
        ASSERT_TRUE(road.addedFrames) << road.failure;
        const double addedMs = *road.addedFrames * kFrameMs;
        std::cout << "[ measured ] " << round.name << ": the mix adds " << addedMs << " ms ("
                  << *road.addedFrames << " frames, " << *road.addedFrames / quantum
                  << " quanta) over the program's own sound there, within " << road.spreadFrames * kFrameMs
                  << " ms over " << road.clicks << " clicks (the output "
                  << (road.firstDrove ? "drove" : "followed") << "); the figure reads " << road.reportedMs
                  << " ms\n";
        EXPECT_NEAR(*road.addedFrames, road.reportedMs / kFrameMs, lateReaderSlack(quantum));
        EXPECT_NEAR(*road.addedFrames, 0.0, lateReaderSlack(quantum));
    });
}

// The graph's cycle changes from 256 to 1024 frames and back while the mix plays: the mix follows
// without a short read after each change, and within 5 s of the last it adds nothing again over the
// program's own sound (a tap reader run late across a change holds it a cycle back only until the
// cycles are on time again), and the figure is again what it adds.
TEST_F(PipeWireLatency, AfterQuantumChangesTheMixAddsNothingAgainWithinFiveSeconds)
{
    ASSERT_TRUE(forceQuantum(256, kHigh));
    ASSERT_TRUE(play(kHigh));
    const Road before = measure({ kHigh }, 256);
    if (before.starved)
        GTEST_SKIP() << before.failure;
    ASSERT_TRUE(before.addedFrames) << before.failure;
    chain->refreshMeters();
    const quint64 shortBefore = chain->shortReadFrames();
    ASSERT_TRUE(forceQuantum(1024, kHigh)) << "the graph's cycle stays " << quantumOf(kHigh);
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1000));
    ASSERT_TRUE(forceQuantum(256, kHigh)) << "the graph's cycle stays " << quantumOf(kHigh);
    // A change itself may cost the cycle it happens in; what follows must not.
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(300));
    chain->refreshMeters();
    const quint64 shortAtChange = chain->shortReadFrames();
    // What is heard from 5 s after the change on (the take waits half a second before it listens).
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4200));
    const Road after = hear({ kHigh }, 256);
    if (after.starved)
        GTEST_SKIP() << after.failure;
    ASSERT_TRUE(after.addedFrames) << after.failure;
    chain->refreshMeters();
    std::cout << "[ measured ] quantum 256, 1024, 256 while engaged: the mix adds "
              << *before.addedFrames * kFrameMs << " ms before, " << *after.addedFrames * kFrameMs
              << " ms 5 s after (within " << after.spreadFrames * kFrameMs << " ms, the output "
              << (after.firstDrove ? "drove" : "followed") << "); the figure reads " << before.reportedMs
              << " ms then " << after.reportedMs << " ms; " << shortAtChange - shortBefore
              << " frames read short at the changes, " << chain->shortReadFrames() - shortAtChange
              << " after it\n";
    EXPECT_TRUE(after.firstDrove) << "the output did not drive: nothing to judge against";
    EXPECT_NEAR(*after.addedFrames, 0.0, 1.0);
    EXPECT_NEAR(*after.addedFrames, after.reportedMs / kFrameMs, 1.0);
    EXPECT_EQ(after.spreadFrames, 0.0);
    EXPECT_EQ(chain->shortReadFrames(), shortAtChange);
}

// At a graph cycle of 64 frames (1.3 ms: the output misses cycles the tap reader ran many times a
// second) the data thread is held past two and a half cycles, three times, so the tap's reader comes
// late and the mix holds a cycle back: within 5 s of the last hold it adds nothing again over the
// program's own sound, and the figure says what is heard.
TEST_F(PipeWireLatency, AfterLateCyclesAtQuantum64TheMixAddsNothingAgainWithinFiveSeconds)
{
    constexpr std::uint32_t kQuantum = 64;
    ASSERT_TRUE(forceQuantum(kQuantum, kHigh)) << "the graph's cycle stays " << quantumOf(kHigh);
    ASSERT_TRUE(play(kHigh));
    const Road before = measure({ kHigh }, kQuantum);
    if (before.starved)
        GTEST_SKIP() << before.failure;
    for (int hold = 0; hold < 3; ++hold) {
        world.server()->holdDataThread(std::chrono::microseconds(kQuantum * 52'083 / 1000));
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    // What is heard from 5 s after the last hold on (the take waits half a second before it listens).
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4500));
    const Road after = hear({ kHigh }, kQuantum);
    if (after.starved)
        GTEST_SKIP() << after.failure;
    ASSERT_TRUE(after.addedFrames) << after.failure;
    std::cout << "[ measured ] quantum 64, late cycles while engaged: the mix adds " << *after.addedFrames
              << " frames 5 s after (within " << after.spreadFrames << " frames, the output "
              << (after.firstDrove ? "drove" : "followed") << "); the figure reads "
              << after.reportedMs / kFrameMs << " frames\n";
    EXPECT_TRUE(after.firstDrove) << "the output did not drive: nothing to judge against";
    EXPECT_NEAR(*after.addedFrames, 0.0, 1.0);
    EXPECT_NEAR(*after.addedFrames, after.reportedMs / kFrameMs, 1.0);
}

// At a graph cycle of 128 frames a second program is taken while the mix plays, the output driving
// the graph or following another sink: the new tap's reader joins the cycles without holding the
// first one's, and a reader run late counts once in the cycle it catches up in; within 5 s the mix
// adds nothing again over the program's own sound, and the figure says what is heard.
TEST_F(PipeWireLatency, AfterASecondTapAtQuantum128TheMixAddsNothingAgainWithinFiveSeconds)
{
    eachRound("", { 128u }, { true, false }, [&](const OutputRound& round) {
        ASSERT_TRUE(play(round.output));
        const Road before = measure({ round.output }, round.quantum);
        if (before.starved)
            GTEST_SKIP() << before.failure;
        const QString clickSink = tapSinkName();
        ASSERT_TRUE(takeSecondProgram(round.output));
        // What is heard from 5 s after the tap on (the take waits half a second before it listens).
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4500));
        const Road after = hear({ round.output }, round.quantum, clickSink);
        if (after.starved)
            GTEST_SKIP() << after.failure;
        ASSERT_TRUE(after.addedFrames) << after.failure;
        std::cout << "[ measured ] " << round.name << ", a second tap while engaged: the mix adds "
                  << *after.addedFrames << " frames 5 s after (within " << after.spreadFrames
                  << " frames, the output " << (after.firstDrove ? "drove" : "followed")
                  << "); the figure reads " << after.reportedMs / kFrameMs << " frames\n";
        EXPECT_EQ(after.firstDrove, round.outputDrives) << "the graph's driver is not the one chosen";
        EXPECT_NEAR(*after.addedFrames, 0.0, 1.0);
        EXPECT_NEAR(*after.addedFrames, after.reportedMs / kFrameMs, 1.0);
    });
}

// Two outputs of an aggregate at graph cycles of 64, 256 and 1024 frames: both hear each click at
// once, and at the clock device the mix adds what the figure says, to the frame: nothing while the
// clock device drives the graph, the cycle the driver holds its buffer while the other output drives
// (so that both are heard at once).
TEST_F(PipeWireLatency, EveryOutputOfAnAggregateIsHeardAtOnceAndAsLateAsReported)
{
    for (const std::uint32_t quantum : { 64u, 256u, 1024u }) {
        for (const bool clockDrives : { true, false }) {
            const std::string round = "quantum " + std::to_string(quantum)
                + (clockDrives ? ", the clock device drives" : ", the other output drives");
            SCOPED_TRACE(round);
            const QString clock = clockDrives ? kHigh : kLow;
            const QString other = clockDrives ? kLow : kHigh;
            ASSERT_TRUE(forceQuantum(quantum, clock));
            ASSERT_TRUE(play(clock));
            const Road road = measure({ clock, other }, quantum);
            if (road.starved)
                GTEST_SKIP() << road.failure;
            ASSERT_TRUE(road.addedFrames && road.secondAfterFirst) << road.failure;
            std::cout << "[ measured ] aggregate, " << round << ": the mix adds "
                      << *road.addedFrames * kFrameMs << " ms (" << *road.addedFrames << " frames, "
                      << *road.addedFrames / quantum << " quanta) at the clock device (which "
                      << (road.firstDrove ? "drove" : "followed") << "), the other output hears it "
                      << *road.secondAfterFirst << " frames later; the figure reads " << road.reportedMs
                      << " ms\n";
            EXPECT_NEAR(*road.addedFrames, road.reportedMs / kFrameMs, lateReaderSlack(quantum));
            EXPECT_NEAR(
                *road.addedFrames - (road.firstDrove ? 0.0 : double(quantum)), 0.0, lateReaderSlack(quantum));
            EXPECT_LE(std::abs(*road.secondAfterFirst), 48.0);
            endRound();
        }
    }
}

} // namespace olbrix::test
