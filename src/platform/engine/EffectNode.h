#pragma once

#include "platform/engine/EffectProcessor.h"
#include "platform/engine/Node.h"

#include <memory>

namespace engine {

// An effect in the graph: one input, processed in place by its processor; while the processor
// is bypassed the input passes through unchanged, and the node keeps its place in the graph.
class EffectNode final : public Node {
public:
    static std::shared_ptr<EffectNode> make(std::shared_ptr<EffectProcessor> processor);

    EffectProcessor& processor() const { return *m_processor; }
    const std::shared_ptr<EffectProcessor>& sharedProcessor() const { return m_processor; }

    std::uint32_t numberOfInputs() const override { return 1; }
    // Prepares the processor when the render set-up changed since the last time.
    bool prepareForRender(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames) override;
    void render(RenderStep& step, std::uint32_t frames, double sampleTime) override;

private:
    explicit EffectNode(std::shared_ptr<EffectProcessor> processor)
        : m_processor(std::move(processor))
    {
    }
    const std::shared_ptr<EffectProcessor> m_processor;
    double m_preparedRate = 0.0;
    std::uint32_t m_preparedChannels = 0;
    std::uint32_t m_preparedFrames = 0;
};

} // namespace engine
