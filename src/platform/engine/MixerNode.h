#pragma once

#include "platform/engine/Node.h"

#include <atomic>
#include <limits>
#include <memory>

namespace engine {

// Sums any number of inputs, each at the volume of the node that feeds it (Node::volume), then
// applies its own output volume. Inputs with other channel counts are mapped (mono feeds every
// channel; a wider input gives its first channels). A volume changed since the last cycle is
// ramped to over the next one, sample by sample, so a fader move does not step.
class MixerNode final : public Node {
public:
    static std::shared_ptr<MixerNode> make();

    std::uint32_t numberOfInputs() const override { return kUnlimitedBuses; }

    // Any thread.
    float outputVolume() const { return m_outputVolume.load(std::memory_order_relaxed); }
    void setOutputVolume(float volume) { m_outputVolume.store(volume, std::memory_order_relaxed); }

    void render(RenderStep& step, std::uint32_t frames, double sampleTime) override;

private:
    MixerNode() = default;
    std::atomic<float> m_outputVolume { 1.0f };
    float m_appliedOutputVolume = std::numeric_limits<float>::quiet_NaN(); // render side only
};

} // namespace engine
