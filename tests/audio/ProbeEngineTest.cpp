/*
 * Plays audio from a ring through the probe engine in offline mode, where a render happens just
 * when the test asks for it. Most cases fill the ring, call renderOffline for a number of frames
 * and check the samples, the ring's fill and the counters. The fixture starts a fresh engine
 * before each test, so counts begin at zero. The last two groups do without the fixture: one
 * provokes process-ending checks, the other drives ProbeRenderContext directly with hand-made
 * buffer lists.
 */
#include "audio/ProbeEngine.h"

#include "audio/AudioRingBuffer.h"
#include "audio/ProbeRenderContext.h"
#include "platform/engine/AudioBufferList.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/PCMBuffer.h"
#include "platform/engine/SourceNode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace olbrix;

namespace {

// The bench's own engine, run offline so every cycle is the test's to ask for.
class ProbeEngineTest : public ::testing::Test {
protected:
    // 8192 is the largest offline request this start allows; a test below asks for 8193 and
    // expects the platform's error.
    void SetUp() override { probe.startOffline(8192); }

    // Frames 0..n-1 of a ramp per channel: left i/100000, right -i/100000, so order shows.
    void fillRing(std::int64_t frames, std::int64_t first = 0)
    {
        // The ring takes interleaved samples but counts in frames, hence two floats per frame here
        // and a plain frame count in write().
        std::vector<float> block(std::size_t(frames) * 2);
        for (std::int64_t i = 0; i < frames; ++i) {
            block[i * 2] = float(first + i) / 100000.0f;
            block[i * 2 + 1] = -float(first + i) / 100000.0f;
        }
        // A fatal assertion in a helper returns from the helper alone, so after a short write the
        // calling test still runs on.
        ASSERT_EQ(probe.ring()->write(block.data(), frames), frames);
    }

    void fillConstant(std::int64_t frames, float value)
    {
        std::vector<float> block(std::size_t(frames) * 2, value);
        ASSERT_EQ(probe.ring()->write(block.data(), frames), frames);
    }

    // Renders a cycle and copies channel 0 out, because the buffer is held only by the local
    // pointer. The call uses up ring audio even when the result is ignored.
    std::vector<float> left(std::uint32_t frames)
    {
        const auto buffer = probe.renderOffline(frames);
        const float* data = buffer->floatChannelData()[0];
        return std::vector<float>(data, data + frames);
    }

    // The 8 ms ramp is 8 * 48 = 384 frames at 48000 Hz, the figure the gate test counts with.
    ProbeEngine probe { 48000.0, 2, 16384, 4096, 8.0 };
};

// The pointers are borrowed from the engine's attached nodes, so they must not be followed after
// stop(), which detaches the source node.
std::vector<const engine::SourceNode*> sourceNodes(const engine::Engine& engine)
{
    std::vector<const engine::SourceNode*> nodes;
    for (const auto& node : engine.attachedNodes())
        if (auto* source = dynamic_cast<const engine::SourceNode*>(node.get()))
            nodes.push_back(source);
    return nodes;
}

} // namespace

TEST_F(ProbeEngineTest, OpenGatePlaysTheRingChannelByChannel)
{
    EXPECT_TRUE(probe.isRunning());
    EXPECT_TRUE(probe.isOffline());
    EXPECT_TRUE(probe.format().isStandard());
    fillRing(1024);
    const auto buffer = probe.renderOffline(1024);
    ASSERT_EQ(buffer->frameLength(), 1024u);
    for (std::uint32_t i = 0; i < 1024; ++i) {
        // Exact equality holds because an open gate leaves samples unscaled and fillRing computed
        // them with the same float expression.
        ASSERT_EQ(buffer->floatChannelData()[0][i], float(i) / 100000.0f) << i;
        ASSERT_EQ(buffer->floatChannelData()[1][i], -float(i) / 100000.0f) << i;
    }
    EXPECT_EQ(probe.ringFillFrames(), 0);
    EXPECT_EQ(probe.underrunCount(), 0u);
}

TEST_F(ProbeEngineTest, GateClosesAndOpensOverTheRampWithoutAJump)
{
    // The four renders below ask for 256 + 512 + 256 + 512 = 1536 frames, so the ring cannot run
    // dry and silence can only come from the gate.
    fillConstant(8192, 0.5f);
    EXPECT_EQ(left(256), std::vector<float>(256, 0.5f));

    probe.setGate(false);
    const std::vector<float> closing = left(512);
    // The ramp moves from the first frame: frame 0 has gain 383/384, about 0.4987 here, and frame
    // 383 reaches exactly 0.
    for (int i = 0; i < 384; ++i)
        ASSERT_NEAR(closing[i], 0.5f * (1.0f - float(i + 1) / 384.0f), 1e-5f) << i;
    for (int i = 383; i < 512; ++i)
        ASSERT_EQ(closing[i], 0.0f) << i;
    EXPECT_EQ(left(256), std::vector<float>(256, 0.0f));

    probe.setGate(true);
    const std::vector<float> opening = left(512);
    EXPECT_NEAR(opening[0], 0.5f / 384.0f, 1e-6f);
    // No two neighbours may differ by more than one ramp step, 0.5 / 384 or about 0.0013, plus
    // rounding.
    for (int i = 1; i < 512; ++i)
        ASSERT_LE(std::fabs(opening[i] - opening[i - 1]), 0.5f / 384.0f + 1e-6f) << i;
    EXPECT_EQ(opening[383], 0.5f);
    EXPECT_EQ(opening[511], 0.5f);
}

TEST_F(ProbeEngineTest, EmptyCyclesCountAsUnderrunsAndPartlyFilledOnesDoNot)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(left(480), std::vector<float>(480, 0.0f));
    EXPECT_EQ(probe.underrunCount(), 10u);

    // 240 frames meet a request for 480: the audio comes first, silence pads the rest, and the
    // count stays at 10.
    fillConstant(240, 0.25f);
    const std::vector<float> half = left(480);
    EXPECT_EQ(std::vector<float>(half.begin(), half.begin() + 240), std::vector<float>(240, 0.25f));
    EXPECT_EQ(std::vector<float>(half.begin() + 240, half.end()), std::vector<float>(240, 0.0f));
    EXPECT_EQ(probe.underrunCount(), 10u);
}

TEST_F(ProbeEngineTest, PeakIsTakenOnce)
{
    // A negative level shows that the peak is a magnitude. 0.75 has an exact float value, so it
    // can be compared with EXPECT_EQ.
    fillConstant(480, -0.75f);
    left(480);
    EXPECT_EQ(probe.consumePeak(), 0.75f);
    EXPECT_EQ(probe.consumePeak(), 0.0f);
    left(480);
    EXPECT_EQ(probe.consumePeak(), 0.0f);
}

TEST_F(ProbeEngineTest, LatencyOfflineHasNoPresentationPart)
{
    fillRing(480);
    EXPECT_EQ(probe.currentLatency(), (LatencyBreakdown { 480, 0, 0.0, 48000.0 }));
    EXPECT_DOUBLE_EQ(probe.currentLatency().totalMilliseconds(), 10.0);
}

TEST_F(ProbeEngineTest, RestartMakesANewSourceNodeAndKeepsTheCounters)
{
    // The ring is empty, so this render gives the one underrun that must survive the restart; the
    // render after it brings the count to 2.
    left(480);
    ASSERT_EQ(probe.underrunCount(), 1u);
    const auto before = sourceNodes(probe.platformEngine());
    ASSERT_EQ(before.size(), 1u);

    probe.stop();
    EXPECT_FALSE(probe.isRunning());
    EXPECT_FALSE(probe.isOffline());
    EXPECT_TRUE(sourceNodes(probe.platformEngine()).empty());
    probe.stop(); // nothing when stopped

    probe.startOffline(4096);
    const auto after = sourceNodes(probe.platformEngine());
    ASSERT_EQ(after.size(), 1u);
    left(480);
    EXPECT_EQ(probe.underrunCount(), 2u);
    probe.startOffline(4096); // nothing when running
    EXPECT_EQ(sourceNodes(probe.platformEngine()).size(), 1u);
}

TEST_F(ProbeEngineTest, OfflineBufferThatCannotBeMadeIsErrorMinusOne)
{
    try {
        probe.renderOffline(0);
        FAIL() << "no error";
    } catch (const ProbeEngine::EngineError& error) {
        EXPECT_EQ(error.code(), -1);
        EXPECT_EQ(error.description(),
            QStringLiteral("The operation couldn\u2019t be completed. (OlbrixAudio.ProbeEngine error -1.)"));
    }
    // A request beyond the engine's maximum is the platform's own error, passed on.
    EXPECT_THROW(probe.renderOffline(8193), engine::EngineError);
}

TEST(ProbeEngineDeathTest, RenderingOfflineWhileStoppedStopsTheProcess)
{
    // This engine is not started. Each death statement runs in a child process, so the three
    // checks do not disturb one another.
    ProbeEngine probe(48000.0, 2, 16384, 4096, 8.0);
    EXPECT_DEATH(probe.renderOffline(480), "not running offline");
    EXPECT_DEATH(ProbeEngine(48000.0, 0, 16384, 4096, 8.0), "channel count");
    EXPECT_DEATH(ProbeEngine(48000.0, 2, 16384, 4096, std::nan("")), "ramp length");
}

TEST(ProbeRenderContext, RequestBeyondTheRenderLimitPlaysSilenceAfterIt)
{
    auto ring = std::make_shared<AudioRingBuffer>(16384, 2);
    std::vector<float> full(16384 * 2, 0.5f);
    ring->write(full.data(), 16384);
    ProbeRenderContext context(ring, 4096, 384);

    // Prefilling with -1 tells written silence from memory that was left alone.
    std::vector<float> left(5000, -1.0f), right(5000, -1.0f);
    engine::AudioBuffer buffers[2] = { { 1, 5000 * 4, left.data() }, { 1, 5000 * 4, right.data() } };
    engine::AudioBufferList list { 2, buffers };
    context.render(5000, 2, list);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 4096), std::vector<float>(4096, 0.5f));
    EXPECT_EQ(std::vector<float>(left.begin() + 4096, left.end()), std::vector<float>(904, 0.0f));
    EXPECT_EQ(std::vector<float>(right.begin() + 4096, right.end()), std::vector<float>(904, 0.0f));
    // Only the 4096 frames within the limit leave the ring; the 904 frames of padding are neither
    // read from it nor counted as an underrun.
    EXPECT_EQ(ring->fillLevelFrames(), 16384 - 4096);
    EXPECT_EQ(context.underrunCount(), 0u);

    // A list with fewer buffers than channels, one of them without memory, is written where it can be.
    std::vector<float> only(16, -1.0f);
    engine::AudioBuffer partial[1] = { { 1, 16 * 4, nullptr } };
    engine::AudioBufferList noMemory { 1, partial };
    context.render(16, 2, noMemory);
    // The list points at this array, so giving the buffer memory here is enough for the second
    // render to write into it.
    partial[0].data = only.data();
    context.render(16, 2, noMemory);
    EXPECT_EQ(only, std::vector<float>(16, 0.5f));
}
