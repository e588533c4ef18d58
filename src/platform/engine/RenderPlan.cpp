/*
 * Runs a plan's steps in order and supplies the channel mapping and gain loops for moving audio
 * between planes. A step reads planes that its input steps filled earlier in the same pass, so the
 * vector's order is what keeps the data current. The mixing helpers pick a source plane through
 * sourcePlane() and write into memory the caller owns.
 */
#include "platform/engine/RenderPlan.h"

#include <algorithm>
#include <cstring>

namespace engine {

void RenderPlan::render(std::uint32_t frames, double sampleTime)
{
    for (auto& step : steps)
        step.node->render(step, frames, sampleTime);
}

namespace {

// The plane of `from` that feeds channel `c` of a `toChannels`-wide destination, if any.
const float* sourcePlane(const RenderStep& from, std::uint32_t c)
{
    if (c < from.channels)
        return from.planes[c];
    if (from.channels == 1)
        return from.planes[0];
    // A stereo source leaves channels 2 and 3 of a four-channel destination without a plane.
    return nullptr;
}

} // namespace

void mixPlanes(const RenderStep& from, float* const* to, std::uint32_t toChannels, std::uint32_t frames,
    float gain, bool add)
{
    for (std::uint32_t c = 0; c < toChannels; ++c) {
        float* out = to[c];
        const float* in = sourcePlane(from, c);
        if (!in) {
            // Overwriting must still clear the channel, or its previous contents would be heard.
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

void addPlanesRamped(const RenderStep& from, float* const* to, std::uint32_t toChannels, std::uint32_t frames,
    float gainFrom, float gainTo)
{
    // From 0 to 1 over 4 frames the step is 0.25 and the gains are 0.25, 0.5, 0.75 and 1, so the
    // next block can start from gainTo without a jump.
    const float step = frames ? (gainTo - gainFrom) / float(frames) : 0.0f;
    for (std::uint32_t c = 0; c < toChannels; ++c) {
        const float* in = sourcePlane(from, c);
        if (!in)
            continue;
        float* out = to[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] += in[i] * (gainFrom + step * float(i + 1));
    }
}

void scalePlanesRamped(
    float* const* planes, std::uint32_t channels, std::uint32_t frames, float gainFrom, float gainTo)
{
    const float step = frames ? (gainTo - gainFrom) / float(frames) : 0.0f;
    for (std::uint32_t c = 0; c < channels; ++c) {
        float* plane = planes[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            plane[i] *= gainFrom + step * float(i + 1);
    }
}

} // namespace engine
