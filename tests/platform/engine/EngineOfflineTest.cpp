#include "platform/engine/EffectNode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/InputNode.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/OutputNode.h"
#include "platform/engine/SourceNode.h"
#include "support/SignalAnalysis.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

using namespace engine;

namespace {

const AudioFormat kOfflineStereo = *AudioFormat::standard(48000.0, 2);

std::shared_ptr<SourceNode> constantSource(float left, float right, std::atomic<int>* calls = nullptr,
    std::atomic<std::uint32_t>* lastFrames = nullptr)
{
    return SourceNode::make(kOfflineStereo, [=](bool&, double, std::uint32_t frames, AudioBufferList& out) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            static_cast<float*>(out.buffers[0].data)[i] = left;
            static_cast<float*>(out.buffers[1].data)[i] = right;
        }
        if (calls)
            calls->fetch_add(1);
        if (lastFrames)
            lastFrames->store(frames);
        return 0;
    });
}

class ScaleEffect : public EffectProcessor {
public:
    explicit ScaleEffect(float factor, double latency = 0.0)
        : m_factor(factor)
        , m_latency(latency)
    {
    }
    void prepare(double, std::uint32_t, std::uint32_t) override { }
    void process(float* const* planes, std::uint32_t channels, std::uint32_t frames) override
    {
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                planes[c][i] *= m_factor;
    }
    bool shouldBypass() const override { return m_bypass; }
    void setShouldBypass(bool b) override { m_bypass = b; }
    double latencySeconds() const override { return m_latency; }

private:
    float m_factor;
    double m_latency;
    std::atomic<bool> m_bypass { false };
};

class OfflineEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.enableManualRenderingMode(ManualRenderingMode::Offline, kOfflineStereo, 4096);
        buffer = PCMBuffer::make(kOfflineStereo, 8192);
    }

    // Renders one block and returns the first frame's left and right samples.
    std::pair<float, float> renderFirstFrame(std::uint32_t frames = 256)
    {
        EXPECT_EQ(engine.renderOffline(frames, *buffer), ManualRenderingStatus::Success);
        return { buffer->floatChannelData()[0][0], buffer->floatChannelData()[1][0] };
    }

    // Renders one block and returns the last frame's left sample.
    float renderLastFrame(std::uint32_t frames = 256)
    {
        EXPECT_EQ(engine.renderOffline(frames, *buffer), ManualRenderingStatus::Success);
        return buffer->floatChannelData()[0][frames - 1];
    }

    Engine engine;
    std::unique_ptr<PCMBuffer> buffer;
};

} // namespace

TEST_F(OfflineEngine, SourcesAreSummedAtTheirVolumesThroughTheMainMixer)
{
    auto a = constantSource(0.25f, 0.5f);
    auto b = constantSource(0.1f, 0.1f);
    engine.attach(a);
    engine.attach(b);
    engine.connect(a, engine.mainMixerNode(), kOfflineStereo);
    engine.connect(b, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    auto [l, r] = renderFirstFrame();
    EXPECT_FLOAT_EQ(l, 0.35f);
    EXPECT_FLOAT_EQ(r, 0.6f);
    // A volume change ramps over the next block and holds from its last frame on.
    b->setVolume(0.5f);
    EXPECT_FLOAT_EQ(renderLastFrame(), 0.3f);
    std::tie(l, r) = renderFirstFrame();
    EXPECT_FLOAT_EQ(l, 0.3f);
    engine.mainMixerNode()->setOutputVolume(2.0f);
    EXPECT_FLOAT_EQ(renderLastFrame(), 0.6f);
    std::tie(l, r) = renderFirstFrame();
    EXPECT_FLOAT_EQ(l, 0.6f);
    EXPECT_EQ(buffer->frameLength(), 256u);
}

TEST_F(OfflineEngine, AnEmptyGraphRendersSilence)
{
    engine.start();
    buffer->floatChannelData()[0][0] = 1.0f;
    auto [l, r] = renderFirstFrame();
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST_F(OfflineEngine, EffectsProcessInPlaceAndPassAudioThroughWhenBypassed)
{
    auto source = constantSource(0.5f, 0.5f);
    auto first = std::make_shared<ScaleEffect>(0.5f);
    auto second = std::make_shared<ScaleEffect>(3.0f);
    auto fx1 = EffectNode::make(first);
    auto fx2 = EffectNode::make(second);
    for (auto node : std::initializer_list<std::shared_ptr<Node>> { source, fx1, fx2 })
        engine.attach(node);
    engine.connect(source, fx1, kOfflineStereo);
    engine.connect(fx1, fx2, kOfflineStereo);
    engine.connect(fx2, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.75f);
    first->setShouldBypass(true);
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 1.5f);
    second->setShouldBypass(true);
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.5f);
}

TEST_F(OfflineEngine, EditsBetweenCyclesTakeEffectAtTheNextCycleAndRetireOldPlans)
{
    auto a = constantSource(0.25f, 0.25f);
    auto b = constantSource(0.5f, 0.5f);
    engine.attach(a);
    engine.attach(b);
    engine.connect(a, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.25f);
    engine.connect(b, engine.mainMixerNode(), kOfflineStereo);
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.75f);
    engine.disconnectNodeOutput(a);
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.5f);
    engine.detach(b);
    EXPECT_FLOAT_EQ(renderFirstFrame().first, 0.0f);
    EXPECT_EQ(b->engine(), nullptr);
    EXPECT_EQ(engine.plansAlive(), 1u);
}

TEST_F(OfflineEngine, ACycleLongerThanTheDefaultBlockReachesTheSourceWhole)
{
    engine.stop();
    engine.enableManualRenderingMode(ManualRenderingMode::Offline, kOfflineStereo, 8192);
    std::atomic<int> calls { 0 };
    std::atomic<std::uint32_t> frames { 0 };
    auto source = constantSource(0.1f, 0.1f, &calls, &frames);
    engine.attach(source);
    engine.connect(source, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    renderFirstFrame(8192);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(frames.load(), 8192u);
    EXPECT_FLOAT_EQ(buffer->floatChannelData()[0][8191], 0.1f);
}

TEST_F(OfflineEngine, MonoSourcesFeedBothChannels)
{
    const auto mono = *AudioFormat::standard(48000.0, 1);
    auto source = SourceNode::make(mono, [](bool&, double, std::uint32_t frames, AudioBufferList& out) {
        for (std::uint32_t i = 0; i < frames; ++i)
            static_cast<float*>(out.buffers[0].data)[i] = 0.3f;
        return 0;
    });
    engine.attach(source);
    engine.connect(source, engine.mainMixerNode(), mono);
    engine.start();
    auto [l, r] = renderFirstFrame();
    EXPECT_FLOAT_EQ(l, 0.3f);
    EXPECT_FLOAT_EQ(r, 0.3f);
}

TEST_F(OfflineEngine, RefusesGraphsAndRendersThatCannotWork)
{
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    auto loose = constantSource(0, 0);
    auto mixer = MixerNode::make();
    auto fx = EffectNode::make(std::make_shared<ScaleEffect>(1.0f));
    engine.attach(mixer);
    engine.attach(fx);
    engine.connect(mixer, fx, kOfflineStereo);
    const std::vector<Case> cases = {
        { "unattached source", [&] { engine.connect(loose, engine.mainMixerNode(), kOfflineStereo); } },
        { "loop", [&] { engine.connect(fx, mixer, kOfflineStereo); } },
        { "second bus of an effect", [&] { engine.connect(mixer, fx, 1, kOfflineStereo); } },
        { "input node into the graph",
            [&] { engine.connect(std::shared_ptr<Node>(engine.inputNode()), mixer, kOfflineStereo); } },
        { "render while stopped", [&] { engine.renderOffline(256, *buffer); } },
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.call(), EngineError) << c.name;
    engine.start();
    EXPECT_THROW(engine.renderOffline(4097, *buffer), EngineError);
    auto mono = PCMBuffer::make(*AudioFormat::standard(48000.0, 1), 256);
    EXPECT_THROW(engine.renderOffline(256, *mono), EngineError);
    EXPECT_THROW(
        engine.enableManualRenderingMode(ManualRenderingMode::Offline, kOfflineStereo, 512), EngineError);
}

// The render thread plays while the main thread rebuilds the graph as fast as it can: every cycle
// sees either the old graph or the new one, never a half-built one, and nothing it holds is freed.
TEST(EngineConcurrency, GraphEditsWhileRenderingNeverShowAHalfBuiltGraph)
{
    Engine engine;
    engine.enableManualRenderingMode(ManualRenderingMode::Offline, kOfflineStereo, 512);
    auto a = constantSource(0.25f, 0.25f);
    engine.attach(a);
    engine.connect(a, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread render([&] {
        auto buffer = PCMBuffer::make(kOfflineStereo, 512);
        AudioBufferList& list = buffer->mutableAudioBufferList();
        while (!stop.load()) {
            engine.renderCycle(512, list);
            const float v = buffer->floatChannelData()[0][0];
            // Valid graphs: a alone (0.25), a with b (0.75), a with b through the effect (1.25).
            if (v != 0.25f && v != 0.75f && v != 1.25f)
                bad.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto b = constantSource(0.5f, 0.5f);
        auto fx = EffectNode::make(std::make_shared<ScaleEffect>(2.0f));
        engine.attach(b);
        engine.connect(b, engine.mainMixerNode(), kOfflineStereo);
        engine.attach(fx);
        engine.connect(b, fx, kOfflineStereo);
        engine.connect(fx, engine.mainMixerNode(), kOfflineStereo);
        engine.detach(fx);
        engine.detach(b);
    }
    stop.store(true);
    render.join();
    EXPECT_EQ(bad.load(), 0);
    engine.collectRetiredPlans();
    EXPECT_EQ(engine.plansAlive(), 1u);
}

// A graph built at 48 kHz playing to an output at 44.1 kHz keeps its pitch and level.
TEST(EngineRates, TheOutputConvertsTheGraphRateToItsOwn)
{
    Engine engine;
    const auto out = *AudioFormat::standard(44100.0, 2);
    engine.enableManualRenderingMode(ManualRenderingMode::Offline, out, 512);
    double phase = 0.0;
    auto tone = SourceNode::make(
        kOfflineStereo, [&phase](bool&, double, std::uint32_t frames, AudioBufferList& list) {
            for (std::uint32_t i = 0; i < frames; ++i, phase += 1000.0 / 48000.0) {
                const float v = float(0.5 * std::sin(2.0 * std::numbers::pi * phase));
                static_cast<float*>(list.buffers[0].data)[i] = v;
                static_cast<float*>(list.buffers[1].data)[i] = v;
            }
            return 0;
        });
    engine.attach(tone);
    engine.connect(tone, engine.mainMixerNode(), kOfflineStereo);
    engine.start();
    auto buffer = PCMBuffer::make(out, 512);
    std::vector<float> left;
    for (int i = 0; i < 40; ++i) {
        engine.renderOffline(512, *buffer);
        left.insert(left.end(), buffer->floatChannelData()[0], buffer->floatChannelData()[0] + 512);
    }
    const std::span<const float> settled(left.data() + 2048, left.size() - 2048);
    EXPECT_NEAR(olbrix::test::estimateFrequency(settled, 44100.0), 1000.0, 1.0);
    EXPECT_NEAR(olbrix::test::peak(settled), 0.5f, 0.01f);
    EXPECT_EQ(olbrix::test::countDiscontinuities(settled), 0);
}
