#include "platform/engine/MixerNode.h"

#include "platform/engine/RenderPlan.h"

#include <cstring>

namespace engine {

std::shared_ptr<MixerNode> MixerNode::make()
{
    return std::shared_ptr<MixerNode>(new MixerNode());
}

void MixerNode::render(RenderStep& step, std::uint32_t frames, double)
{
    for (std::uint32_t c = 0; c < step.channels; ++c)
        std::memset(step.planes[c], 0, frames * sizeof(float));
    for (std::size_t i = 0; i < step.inputs.size(); ++i)
        mixPlanes(
            step.input(i), step.planes.data(), step.channels, frames, step.inputs[i].source->volume(), true);
    const float gain = outputVolume();
    if (gain == 1.0f)
        return;
    for (std::uint32_t c = 0; c < step.channels; ++c) {
        float* plane = step.planes[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            plane[i] *= gain;
    }
}

} // namespace engine
