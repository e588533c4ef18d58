/*
 * Lends the step's planes to the callback as a buffer list, so the audio is written in place with
 * no copy.
 */
#include "platform/engine/SourceNode.h"

#include "platform/engine/RenderPlan.h"

#include <cstring>

namespace engine {

std::shared_ptr<SourceNode> SourceNode::make(const AudioFormat& format, RenderBlock block)
{
    return std::shared_ptr<SourceNode>(new SourceNode(format, std::move(block)));
}

void SourceNode::render(RenderStep& step, std::uint32_t frames, double sampleTime)
{
    // Rebuilt every cycle, because the byte size follows frames and the callback is free to alter
    // the views.
    for (std::uint32_t c = 0; c < step.channels; ++c)
        step.views[c] = AudioBuffer { 1, frames * std::uint32_t(sizeof(float)), step.planes[c] };
    AudioBufferList list { step.channels, step.views.data() };
    bool isSilence = false;
    if (m_block(isSilence, sampleTime, frames, list) != 0) {
        // Wipes whatever the callback wrote before it failed.
        for (std::uint32_t c = 0; c < step.channels; ++c)
            std::memset(step.planes[c], 0, frames * sizeof(float));
    }
}

} // namespace engine
