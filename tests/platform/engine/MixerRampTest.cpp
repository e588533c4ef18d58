// A gain change on a mixer ramps over the next block instead of stepping: a 0 → 1 step on a tone
// adds no sample-to-sample step larger than the tone's own.
#include "platform/engine/Engine.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/SourceNode.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace engine;

namespace {

constexpr double kRampRate = 48000.0;
constexpr double kTone = 1000.0;
constexpr float kAmplitude = 0.5f;
const AudioFormat kRampStereo = *AudioFormat::standard(kRampRate, 2);

std::shared_ptr<SourceNode> rampTone()
{
    return SourceNode::make(
        kRampStereo, [](bool&, double sampleTime, std::uint32_t frames, AudioBufferList& out) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                const auto s = float(
                    kAmplitude * std::sin(2.0 * std::numbers::pi * kTone * (sampleTime + i) / kRampRate));
                static_cast<float*>(out.buffers[0].data)[i] = s;
                static_cast<float*>(out.buffers[1].data)[i] = s;
            }
            return 0;
        });
}

// The largest difference between neighbouring samples of a full-scale tone: 2·A·sin(π·f/fs).
double toneStep()
{
    return 2.0 * kAmplitude * std::sin(std::numbers::pi * kTone / kRampRate);
}

struct Fader {
    const char* name;
    std::function<void(SourceNode&, MixerNode&, float)> set;
};

const Fader kFaders[] = {
    { "the input's volume", [](SourceNode& source, MixerNode&, float v) { source.setVolume(v); } },
    { "the mixer's output volume", [](SourceNode&, MixerNode& mixer, float v) { mixer.setOutputVolume(v); } },
};

} // namespace

TEST(MixerRamp, AGainStepOnAToneAddsNoStepLargerThanTheTonesOwn)
{
    for (const Fader& fader : kFaders) {
        for (const std::uint32_t block : { 64u, 512u }) {
            for (const auto& [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f } }) {
                SCOPED_TRACE(::testing::Message()
                    << fader.name << ", " << block << "-frame blocks, " << from << " → " << to);
                Engine engine;
                engine.enableManualRenderingMode(ManualRenderingMode::Offline, kRampStereo, 4096);
                auto source = rampTone();
                engine.attach(source);
                engine.connect(source, engine.mainMixerNode(), kRampStereo);
                fader.set(*source, *engine.mainMixerNode(), from);
                engine.start();

                auto buffer = PCMBuffer::make(kRampStereo, block);
                std::vector<float> heard;
                for (int b = 0; b < 6; ++b) {
                    if (b == 3)
                        fader.set(*source, *engine.mainMixerNode(), to);
                    ASSERT_EQ(engine.renderOffline(block, *buffer), ManualRenderingStatus::Success);
                    const float* left = buffer->floatChannelData()[0];
                    heard.insert(heard.end(), left, left + block);
                }

                double largest = 0.0;
                for (std::size_t i = 1; i < heard.size(); ++i)
                    largest = std::max(largest, double(std::fabs(heard[i] - heard[i - 1])));
                // The ramp's own slope adds at most 1/block of the amplitude per sample, at right
                // angles to the tone's: well inside 1 %.
                EXPECT_LE(largest, toneStep() * 1.01);

                // The change is whole one block later: the last blocks play at the new gain.
                float peak = 0.0f;
                for (std::size_t i = heard.size() - 2 * block; i < heard.size(); ++i)
                    peak = std::max(peak, std::fabs(heard[i]));
                EXPECT_NEAR(peak, kAmplitude * to, 0.01);
            }
        }
    }
}
