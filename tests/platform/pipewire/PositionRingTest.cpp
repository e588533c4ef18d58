#include "platform/hal/pipewire/PositionRing.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

using hal::pipewire::PositionRing;

constexpr std::uint32_t kDriver = 35;
constexpr std::uint32_t kCycle = 64;

// Mono frames whose value is their position on the clock.
std::vector<float> framesAt(std::uint64_t position, std::uint32_t frames = kCycle)
{
    std::vector<float> samples(frames);
    std::iota(samples.begin(), samples.end(), float(position));
    return samples;
}

// Two cycles behind the writer, a reader gets the same frames whether it runs before or after the
// writer within each cycle; only the frames of positions never written are silent.
TEST(PositionRing, AReaderGetsThePositionItAsksForWhateverItsTurnInTheCycle)
{
    for (const bool readerFirst : { true, false }) {
        PositionRing ring(1, 16 * kCycle);
        const std::uint64_t start = 8192;
        for (std::uint64_t cycle = 0; cycle < 40; ++cycle) {
            const std::uint64_t position = start + cycle * kCycle;
            std::vector<float> heard(kCycle, -1.0f);
            if (!readerFirst)
                ring.write(kDriver, position, framesAt(position).data(), kCycle);
            ring.read(kDriver, position - 2 * kCycle, heard.data(), kCycle);
            if (readerFirst)
                ring.write(kDriver, position, framesAt(position).data(), kCycle);
            const auto expected
                = cycle < 2 ? std::vector<float>(kCycle, 0.0f) : framesAt(position - 2 * kCycle);
            ASSERT_EQ(heard, expected)
                << "cycle " << cycle << (readerFirst ? ", reader first" : ", writer first");
        }
    }
}

// The graph gets another driver, whose clock stands elsewhere: the frames go on, neither skipped nor
// repeated, whether the reader meets the new clock before the writer or after it.
TEST(PositionRing, ANewDriverContinuesTheFrames)
{
    for (const bool readerFirst : { true, false }) {
        PositionRing ring(1, 16 * kCycle);
        std::uint64_t written = 0;
        std::vector<float> heard;
        for (std::uint64_t cycle = 0; cycle < 30; ++cycle) {
            const bool switched = cycle >= 15;
            const std::uint32_t driver = switched ? kDriver + 1 : kDriver;
            const std::uint64_t position = switched ? 1'000'000 + cycle * kCycle : 8192 + cycle * kCycle;
            const auto block = framesAt(written + 1);
            std::vector<float> out(kCycle);
            if (!readerFirst)
                ring.write(driver, position, block.data(), kCycle);
            ring.read(driver, position - 2 * kCycle, out.data(), kCycle);
            if (readerFirst)
                ring.write(driver, position, block.data(), kCycle);
            written += kCycle;
            if (cycle >= 2)
                heard.insert(heard.end(), out.begin(), out.end());
        }
        ASSERT_EQ(heard.front(), 1.0f);
        for (std::size_t i = 1; i < heard.size(); ++i)
            ASSERT_EQ(heard[i], heard[i - 1] + 1.0f)
                << "frame " << i << (readerFirst ? ", reader first" : "");
    }
}

// Cycles the writer missed read as silence, and a reader asking for what was never written, or for
// another clock before any write, hears nothing, and is told so (the writer's silence for the cycles
// it missed is written).
TEST(PositionRing, WhatWasNotWrittenIsSilent)
{
    PositionRing ring(1, 16 * kCycle);
    std::vector<float> heard(kCycle, -1.0f);
    EXPECT_EQ(ring.read(kDriver, 0, heard.data(), kCycle), kCycle);
    EXPECT_EQ(heard, std::vector<float>(kCycle, 0.0f)) << "before any write";
    for (std::uint64_t cycle = 0; cycle < 20; ++cycle) {
        if (cycle < 5 || cycle > 7) // the writer's stream missed cycles 5 to 7
            ring.write(kDriver, cycle * kCycle, framesAt(cycle * kCycle + 1).data(), kCycle);
    }
    for (std::uint64_t cycle = 4; cycle < 10; ++cycle) {
        EXPECT_EQ(ring.read(kDriver, cycle * kCycle, heard.data(), kCycle), 0u) << "cycle " << cycle;
        const bool missed = cycle >= 5 && cycle <= 7;
        EXPECT_EQ(heard, missed ? std::vector<float>(kCycle, 0.0f) : framesAt(cycle * kCycle + 1))
            << "cycle " << cycle;
    }
    EXPECT_EQ(ring.read(kDriver, 20 * kCycle - kCycle / 2, heard.data(), kCycle), kCycle / 2)
        << "half of it not written yet";
    EXPECT_EQ(ring.read(kDriver, 40 * kCycle, heard.data(), kCycle), kCycle);
    EXPECT_EQ(heard, std::vector<float>(kCycle, 0.0f)) << "not written yet";
}

// A stream resampled to the graph's rate takes a frame more or less than the clock moved: writer and
// reader go on where they were, neither skipping nor repeating a frame.
TEST(PositionRing, AFewFramesOffTheClockContinueTheStream)
{
    PositionRing ring(2, 16 * kCycle);
    std::uint64_t written = 0;
    std::uint64_t clock = 0;
    std::vector<float> heard;
    for (int cycle = 0; cycle < 30; ++cycle) {
        const std::uint32_t frames = kCycle + (cycle % 3) - 1; // 63, 64, 65 frames against 64 ticks
        std::vector<float> stereo(2 * frames);
        for (std::uint32_t i = 0; i < frames; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = float(written + i + 1);
        ring.write(kDriver, clock, stereo.data(), frames);
        written += frames;
        std::vector<float> out(2 * frames);
        if (clock >= 2 * kCycle) {
            ring.read(kDriver, clock - 2 * kCycle, out.data(), frames);
            for (std::uint32_t i = 0; i < frames; ++i)
                heard.push_back(out[2 * i]);
        }
        clock += kCycle;
    }
    ASSERT_FALSE(heard.empty());
    for (std::size_t i = 1; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], heard[i - 1] + 1.0f) << "frame " << i;
}

} // namespace
