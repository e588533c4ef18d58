/*
 * Runs an effect processor as a graph node: the input is copied into the step's own planes and
 * then processed there in place. prepareForRender() must succeed for a plan before render() lets
 * the processor touch its audio.
 */
#include "platform/engine/EffectNode.h"

#include "platform/engine/RenderPlan.h"

#include <cstring>

namespace engine {

std::shared_ptr<EffectNode> EffectNode::make(std::shared_ptr<EffectProcessor> processor)
{
    if (!processor)
        return nullptr;
    return std::shared_ptr<EffectNode>(new EffectNode(std::move(processor)));
}

bool EffectNode::prepareForRender(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames)
{
    // An unchanged set-up skips prepare(), so rebuilding the plan does not disturb the processor.
    if (sampleRate == m_preparedRate && channels == m_preparedChannels && maximumFrames == m_preparedFrames)
        return true;
    try {
        m_processor->prepare(sampleRate, channels, maximumFrames);
    } catch (const std::exception&) {
        // The node stays in the graph and passes its input through; the plan records it.
        m_preparedRate = 0.0;
        return false;
    }
    m_preparedRate = sampleRate;
    m_preparedChannels = channels;
    m_preparedFrames = maximumFrames;
    return true;
}

void EffectNode::render(RenderStep& step, std::uint32_t frames, double)
{
    if (step.inputs.empty()) {
        for (std::uint32_t c = 0; c < step.channels; ++c)
            std::memset(step.planes[c], 0, frames * sizeof(float));
    } else {
        mixPlanes(step.input(0), step.planes.data(), step.channels, frames, 1.0f, false);
    }
    // When unprepared or bypassed, the planes already hold the input, or silence if nothing is
    // connected.
    if (step.prepared && !m_processor->shouldBypass())
        m_processor->process(step.planes.data(), step.channels, frames);
}

} // namespace engine
