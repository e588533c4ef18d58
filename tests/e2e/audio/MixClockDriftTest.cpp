#include "ClockWorld.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/OutputNode.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;

namespace {

constexpr double kHalfMillisecondFrames = 24.0;

double presentationOf(ClockWorld& world)
{
    return world.main().platformEngine().outputNode()->presentationLatency();
}

// Plays the application through Main to `output` for `seconds` after the first second: no
// discontinuity in the tone, no underrun, no short read, and the added latency stays where it
// started, which is what the mix reports.
ClockWorld::Listening playAndListen(ClockWorld& world, const QString& output, double seconds)
{
    const auto run = world.listen(output, seconds);
    EXPECT_NEAR(double(run.startFrames) / ClockWorld::kRate, run.reportedSeconds, 1e-3)
        << "what is heard is what the mix reports";
    EXPECT_EQ(run.discontinuities, 0);
    EXPECT_GE(run.worstToneErrorDb, 80.0);
    EXPECT_LE(double(run.worstDriftFrames), kHalfMillisecondFrames);
    EXPECT_EQ(run.underruns, 0u);
    EXPECT_EQ(run.shortReadFrames, 0u);
    std::printf("[ clocks ] %s for %.0f s: added %.2f ms (%ld frames; reported %.2f ms), the added latency "
                "moved at most %ld frames, loop correction %+.1f ppm, %d discontinuities, tone error "
                "%.1f dB below, %llu underruns, %llu short-read frames\n",
        output.toStdString().c_str(), seconds, double(run.startFrames) / ClockWorld::kRate * 1e3, run.startFrames,
        run.reportedSeconds * 1e3, run.worstDriftFrames, run.correctionPPM, run.discontinuities,
        run.worstToneErrorDb, (unsigned long long)run.underruns, (unsigned long long)run.shortReadFrames);
    return run;
}

// Seconds of play per output: three minutes, past the 150 s where a slow drift first shows, unless
// the environment asks for another length (bench_clock_drift plays an hour per output).
double minutesOr(double fallback)
{
    if (const char* text = std::getenv("OLBRIX_CLOCK_TEST_MINUTES"))
        if (const double minutes = std::atof(text); minutes > 0)
            return minutes * 60.0;
    return fallback * 60.0;
}

class DefaultWorldOutputs : public ::testing::TestWithParam<QString> { };

} // namespace

// The default world's outputs run on clocks of their own (USB +35 ppm, Bluetooth +60 ppm, HDMI
// -20 ppm, the speakers on the taps' clock): the mix plays to each for three minutes without a
// drop-out and at a constant latency.
TEST_P(DefaultWorldOutputs, PlayThreeMinutesWithoutADropOutAtAConstantLatency)
{
    ClockWorld world;
    playAndListen(world, GetParam(), minutesOr(3.0));
}

INSTANTIATE_TEST_SUITE_P(Clocks, DefaultWorldOutputs,
    ::testing::Values(ClockWorld::kSpeakers, ClockWorld::kUSB, ClockWorld::kHeadphones, ClockWorld::kHDMI),
    [](const auto& info) {
        std::string name = info.param.toStdString();
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }), name.end());
        return name;
    });

// Clocks far apart: outputs 200 ppm fast and 200 ppm slow, three minutes each.
TEST(MixClocks, OutputsTwoHundredPpmApartPlayThreeMinutesCleanly)
{
    for (const double ppm : { 200.0, -200.0 }) {
        SCOPED_TRACE(ppm);
        hal::DeviceDescription described;
        described.uid = "test.far-clock";
        described.name = "Far Clock";
        described.outputStreams = { 2 };
        described.driftPPM = ppm;
        described.latencyFrames = 200;
        described.safetyOffsetFrames = 24;
        ClockWorld world({ described });
        playAndListen(world, QStringLiteral("test.far-clock"), minutesOr(3.0));
        EXPECT_NEAR(world.matcher().correction() * 1e6, -ppm, 2.0) << "the loop found the clock";
    }
}

// Engage at eight different phases of the output's cycle: the same added latency each time, and
// it is what the mix reports above the output's own latency.
TEST(MixClocks, TheAddedLatencyDoesNotDependOnWhenEngageIsPressed)
{
    std::vector<long> added;
    for (int phase = 0; phase < 8; ++phase) {
        ClockWorld world;
        world.advance(0.5 + double(phase) * 512.0 / 8.0 / ClockWorld::kRate);
        world.engage({ ClockWorld::kSpeakers });
        world.advance(2.0);
        const long frames = world.addedLatencyFrames(world.device(ClockWorld::kSpeakers));
        const double reported = world.main().totalLatencySeconds() - presentationOf(world);
        EXPECT_NEAR(double(frames) / ClockWorld::kRate, reported, 1e-3) << "phase " << phase;
        added.push_back(frames);
    }
    for (const long frames : added)
        EXPECT_NEAR(double(frames), double(added.front()), 1.0);
    std::printf("[ clocks ] added latency on the speakers at 8 engage phases: %ld..%ld frames\n",
        *std::min_element(added.begin(), added.end()), *std::max_element(added.begin(), added.end()));
}

// Two outputs through a private aggregate: the latency reported is the latency heard at the
// aggregate's clock output, and at the other output once the other output's own latency is
// counted instead of the clock's.
TEST(MixClocks, AnAggregateReportsTheLatencyItsClockOutputPlays)
{
    ClockWorld world;
    world.engage({ ClockWorld::kSpeakers, ClockWorld::kUSB });
    world.advance(2.0);
    const hal::ObjectID speakers = world.device(ClockWorld::kSpeakers);
    const long added = world.addedLatencyFrames(speakers);
    const double presentation = presentationOf(world);
    const double reported = world.main().totalLatencySeconds();
    const auto own = engine::device::info(speakers);
    ASSERT_TRUE(own);
    // What the listener at the clock output hears after the application's sound: the mix's added
    // latency on top of that output's own.
    const double heard = double(added + long(own->outputLatencyFrames)) / ClockWorld::kRate;
    std::printf("[ clocks ] two-output aggregate: reported %.2f ms (ring %.2f ms, aggregate presentation "
                "%.2f ms), heard %.2f ms at the clock output (%.2f ms added over its direct sound)\n",
        reported * 1e3, world.main().ringLatencySeconds() * 1e3, presentation * 1e3, heard * 1e3,
        double(added) / ClockWorld::kRate * 1e3);
    EXPECT_NEAR(heard, reported, 1e-3);
    world.advance(20.0);
    EXPECT_EQ(world.routing->shortReadFrameCount(), 0u);
}

// The producer stops mid-cycle: the gap is counted in frames, then each empty cycle is one
// underrun; once audio is back it is placed at the target again.
TEST(MixClocks, AShortReadIsCountedAndAnEmptyRingIsAnUnderrun)
{
    ClockWorld world;
    world.engage({ ClockWorld::kUSB });
    world.advance(1.0);
    world.routing->resetUnderrunCount();
    world.tap->invalidate();
    world.advance(0.5);
    EXPECT_GT(world.routing->shortReadFrameCount(), 0u);
    EXPECT_LT(world.routing->shortReadFrameCount(), 256u) << "only the cycle the audio ran out in";
    const auto usbCycles = std::uint64_t(0.5 * ClockWorld::kRate / 256.0);
    EXPECT_GE(world.routing->underrunCount(), usbCycles - 4);
    EXPECT_LE(world.routing->underrunCount(), usbCycles + 1);
}
