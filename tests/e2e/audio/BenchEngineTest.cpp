#include "audio/AudioRingBuffer.h"
#include "audio/ProbeEngine.h"
#include "audio/ToneGenerator.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/SourceNode.h"
#include "platform/hal/EmulatedServer.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace olbrix;

namespace {

constexpr double kBenchRate = 48000.0;
constexpr std::int64_t kBlock = 480; // what a 10 ms producer writes

// The bench engine in the emulated world, playing to the speakers (the default output) what a
// tone producer writes into its ring; the world's own application is silenced so that only the
// bench is heard.
class BenchEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.server().setProcessRunningOutput(world.player, false);
        // A little head start, as the bench's producer has by the time the first cycle comes.
        produce(4 * kBlock);
    }

    void TearDown() override { probe.stop(); }

    void produce(std::int64_t frames)
    {
        std::vector<float> block(std::size_t(frames) * 2);
        tone.render(frames, 2, block.data());
        probe.ring()->write(block.data(), frames);
    }

    // Produces and plays `seconds` of tone in 10 ms steps.
    void play(double seconds)
    {
        for (int step = 0; step < std::lround(seconds * 100); ++step) {
            produce(kBlock);
            world.advance(0.01);
        }
    }

    std::vector<float> heardLeft(double seconds)
    {
        return test::channel(world.server().monitorSeconds(world.speakers, seconds), 2, 0);
    }

    test::EmulatedWorld world;
    ProbeEngine probe { kBenchRate, 2, 16384, 4096, 8.0 };
    ToneGenerator tone { 1000.0, 0.4f, kBenchRate };
};

std::size_t sourceNodeCount(const engine::Engine& engine)
{
    std::size_t count = 0;
    for (const auto& node : engine.attachedNodes())
        count += dynamic_cast<const engine::SourceNode*>(node.get()) != nullptr;
    return count;
}

} // namespace

TEST_F(BenchEngineTest, PlaysTheRingToTheDefaultOutput)
{
    probe.startLive();
    EXPECT_TRUE(probe.isRunning());
    EXPECT_FALSE(probe.isOffline());
    play(1.0);
    const std::vector<float> heard = heardLeft(0.5);
    EXPECT_NEAR(test::estimateFrequency(heard, kBenchRate), 1000.0, 0.5);
    EXPECT_NEAR(test::toneAmplitude(heard, kBenchRate, 1000.0), 0.4, 0.005);
    EXPECT_EQ(test::countDiscontinuities(heard, 0.02f), 0);
    EXPECT_EQ(probe.underrunCount(), 0u);
    EXPECT_NEAR(probe.consumePeak(), 0.4f, 1e-3f);
}

TEST_F(BenchEngineTest, ClosingAndOpeningTheGateIsClickFree)
{
    probe.startLive();
    play(0.3);
    probe.setGate(false);
    play(0.3);
    probe.setGate(true);
    play(0.3);
    probe.setGate(false);
    play(0.005); // turned back in the middle of its ramp
    probe.setGate(true);
    play(0.3);

    const std::vector<float> heard = heardLeft(1.2);
    // No step between neighbours beyond the tone's own slope plus one ramp step of its level.
    const float allowed = float(0.4 * 2 * M_PI * 1000.0 / kBenchRate) + 0.4f / 384.0f + 1e-4f;
    float largest = 0.0f;
    for (std::size_t i = 1; i < heard.size(); ++i)
        largest = std::max(largest, std::fabs(heard[i] - heard[i - 1]));
    EXPECT_LE(largest, allowed);
    EXPECT_EQ(test::countDiscontinuities(heard, 0.02f), 0);

    // The closed stretch is silent once its ramp is over, and the tone comes back whole.
    std::size_t silent = 0;
    for (float sample : heard)
        silent += sample == 0.0f;
    EXPECT_GT(silent, std::size_t(0.25 * kBenchRate));
    EXPECT_NEAR(test::toneAmplitude(heardLeft(0.2), kBenchRate, 1000.0), 0.4, 0.005);
    EXPECT_EQ(probe.underrunCount(), 0u);
}

TEST_F(BenchEngineTest, LatencyBreakdownAddsRingAndPresentation)
{
    struct Case {
        std::uint32_t latency, safetyOffset, streamLatency; // frames of the output device
        std::int64_t ringFrames;
        double milliseconds;
    };
    const Case cases[] = { { 160, 48, 32, 480, 15.0 }, { 64, 32, 0, 960, 22.0 } };
    int index = 0;
    for (const Case& c : cases) {
        hal::DeviceDescription desc;
        desc.uid = "latency-" + std::to_string(index++);
        desc.name = "Latency test output";
        desc.outputStreams = { 2 };
        desc.latencyFrames = c.latency;
        desc.safetyOffsetFrames = c.safetyOffset;
        desc.streamLatencyFrames = c.streamLatency;
        world.server().setDefaultOutputDevice(world.server().addDevice(desc));

        ProbeEngine bench(kBenchRate, 2, 16384, 4096, 8.0);
        bench.startLive();
        std::vector<float> block(std::size_t(c.ringFrames) * 2, 0.1f);
        bench.ring()->write(block.data(), c.ringFrames);
        const double presentation = double(c.latency + c.safetyOffset + c.streamLatency) / kBenchRate;
        EXPECT_EQ(bench.currentLatency(), (LatencyBreakdown { c.ringFrames, 0, presentation, kBenchRate }));
        EXPECT_NEAR(bench.currentLatency().totalMilliseconds(), c.milliseconds, 1e-9);
        bench.stop();
    }
}

TEST_F(BenchEngineTest, StartAfterARefusedStartPlaysOneCleanCopy)
{
    hal::FaultRule refuse;
    refuse.call = hal::Call::deviceStart;
    refuse.count = 1;
    world.server().injectFault(refuse);
    EXPECT_THROW(probe.startLive(), engine::EngineError);
    EXPECT_FALSE(probe.isRunning());

    probe.startLive();
    EXPECT_EQ(sourceNodeCount(probe.platformEngine()), 1u);
    play(0.5);
    const std::vector<float> heard = heardLeft(0.3);
    EXPECT_NEAR(test::estimateFrequency(heard, kBenchRate), 1000.0, 0.5);
    EXPECT_NEAR(test::toneAmplitude(heard, kBenchRate, 1000.0), 0.4, 0.005);
    EXPECT_EQ(test::countDiscontinuities(heard, 0.02f), 0);

    probe.stop();
    EXPECT_EQ(sourceNodeCount(probe.platformEngine()), 0u);
}
