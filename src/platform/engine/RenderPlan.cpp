#include "platform/engine/RenderPlan.h"

#include <algorithm>
#include <cstring>

namespace engine {

void RenderPlan::render(std::uint32_t frames, double sampleTime)
{
    for (auto& step : steps)
        step.node->render(step, frames, sampleTime);
}

void mixPlanes(const RenderStep& from, float* const* to, std::uint32_t toChannels, std::uint32_t frames,
    float gain, bool add)
{
    for (std::uint32_t c = 0; c < toChannels; ++c) {
        float* out = to[c];
        const float* in = nullptr;
        if (c < from.channels)
            in = from.planes[c];
        else if (from.channels == 1)
            in = from.planes[0];
        if (!in) {
            if (!add)
                std::memset(out, 0, frames * sizeof(float));
            continue;
        }
        if (add) {
            for (std::uint32_t i = 0; i < frames; ++i)
                out[i] += in[i] * gain;
        } else if (gain == 1.0f) {
            std::memcpy(out, in, frames * sizeof(float));
        } else {
            for (std::uint32_t i = 0; i < frames; ++i)
                out[i] = in[i] * gain;
        }
    }
}

} // namespace engine
