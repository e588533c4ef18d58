#include "audio/InputBlockTime.h"

#include <gtest/gtest.h>

using olbrix::BlockTime;
using olbrix::InputBlockTime;

namespace {

struct TimeCase {
    const char* name;
    InputBlockTime::Cycle cycle;
    std::uint64_t firstFrameHostTime;
    std::uint32_t clock;
};

class InputBlockTimes : public ::testing::TestWithParam<TimeCase> { };

constexpr std::uint64_t kCycle = 1'000'000'000; // a cycle one second after the server started

} // namespace

TEST_P(InputBlockTimes, StartWhatTheConverterHeldBeforeTheCycleAndKeepTheClockOnlyUnconverted)
{
    const TimeCase c = GetParam();
    const BlockTime time = InputBlockTime::of(c.cycle);
    EXPECT_EQ(time.firstFrameHostTime, c.firstFrameHostTime);
    EXPECT_EQ(time.deliveredHostTime, c.cycle.hostTime) << "handed over within its cycle";
    EXPECT_EQ(time.clockDomain, c.clock);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputBlockTimes,
    ::testing::Values(
        // At the target rate nothing is held: the block is the cycle, on the device's clock.
        TimeCase { "sameRateFirstCycle", { kCycle, 0, 0, 48000.0, 48000.0, 7 }, kCycle, 7 },
        TimeCase { "sameRateLaterCycle", { kCycle, 48000, 48000, 48000.0, 48000.0, 7 }, kCycle, 7 },
        // 44.1 kHz to 48 kHz: 441 input frames made 480; 16 input frames held back start the
        // block 16 / 44100 s (362812 ns) before the cycle, with no clock.
        TimeCase { "convertedHolds16", { kCycle, 457, 480, 44100.0, 48000.0, 7 }, kCycle - 362812, 0 },
        // Held frames are told at the input's rate, whatever the made frames were.
        TimeCase { "downConvertedHolds8", { kCycle, 968, 480, 96000.0, 48000.0, 7 }, kCycle - 83333, 0 },
        // A converter that made more than it took (its ringing after a reset) holds nothing.
        TimeCase { "madeAheadHoldsNothing", { kCycle, 400, 480, 44100.0, 48000.0, 7 }, kCycle, 0 },
        // Near the clock's start a stamp never goes below zero.
        TimeCase { "nearTheStart", { 100, 441, 0, 44100.0, 48000.0, 7 }, 0, 0 },
        // A device that tells no clock stays without one.
        TimeCase { "noClock", { kCycle, 0, 0, 48000.0, 48000.0, 0 }, kCycle, 0 },
        // Hours in, the held frames are still exact to the nanosecond's rounding.
        TimeCase { "hoursIn", { kCycle * 3600, 44100ull * 3600 + 16, 48000ull * 3600, 44100.0, 48000.0, 3 },
            kCycle * 3600 - 362812, 0 }),
    [](const auto& info) { return std::string(info.param.name); });
