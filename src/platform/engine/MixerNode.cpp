/*
 * Mixes by clearing the output planes, adding each input at its source's volume and then applying
 * the output volume to the sum. The gain last applied is remembered between cycles, an input's in
 * its source node, so that a change becomes a ramp.
 */
#include "platform/engine/MixerNode.h"

#include "platform/engine/RenderPlan.h"

#include <cmath>
#include <cstring>

namespace engine {

std::shared_ptr<MixerNode> MixerNode::make()
{
    return std::shared_ptr<MixerNode>(new MixerNode());
}

namespace {

// The gain to ramp from this cycle, and the one now applied: `target`, reached at its last frame.
float rampStart(float& applied, float target)
{
    // NaN means no gain has been applied yet: the first cycle starts at the target without a ramp.
    const float from = std::isnan(applied) ? target : applied;
    applied = target;
    return from;
}

} // namespace

void MixerNode::render(RenderStep& step, std::uint32_t frames, double)
{
    // Inputs are added onto the planes, so they must start at zero; with no inputs the result is
    // silence.
    for (std::uint32_t c = 0; c < step.channels; ++c)
        std::memset(step.planes[c], 0, frames * sizeof(float));
    for (std::size_t i = 0; i < step.inputs.size(); ++i) {
        const Node* source = step.inputs[i].source;
        const float gain = source->volume();
        // If 1.0 was applied and the volume is now 0.5, this cycle ramps from 1.0 to 0.5 and the
        // next mixes at a steady 0.5.
        const float from = rampStart(source->m_appliedVolume, gain);
        if (from == gain)
            mixPlanes(step.input(i), step.planes.data(), step.channels, frames, gain, true);
        else
            addPlanesRamped(step.input(i), step.planes.data(), step.channels, frames, from, gain);
    }
    const float gain = outputVolume();
    const float from = rampStart(m_appliedOutputVolume, gain);
    if (from != gain) {
        scalePlanesRamped(step.planes.data(), step.channels, frames, from, gain);
        return;
    }
    // A steady gain of 1 would leave each sample as it is.
    if (gain == 1.0f)
        return;
    for (std::uint32_t c = 0; c < step.channels; ++c) {
        float* plane = step.planes[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            plane[i] *= gain;
    }
}

} // namespace engine
