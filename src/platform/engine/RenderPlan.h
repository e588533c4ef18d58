#pragma once

#include "platform/engine/AudioBufferList.h"
#include "platform/engine/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// One node's place in a plan: where its output goes and which steps feed it.
struct RenderStep {
    struct Input {
        std::uint32_t step; // index of the feeding step in the plan
        const Node* source; // whose volume a mixer applies
    };

    std::shared_ptr<Node> node;
    std::uint32_t channels = 0;
    bool prepared = true; // false when the node could not ready itself for this plan
    std::vector<float> storage; // channels × capacity, one plane per channel
    std::vector<float*> planes;
    std::vector<AudioBuffer> views; // one per plane, for nodes that hand out a buffer list
    std::vector<Input> inputs;
    const std::vector<RenderStep>* all = nullptr;

    const RenderStep& input(std::size_t i) const { return (*all)[inputs[i].step]; }
};

// An immutable, fully prepared description of one render cycle: the steps in pull order (every
// step after the ones that feed it), each with its own scratch planes. Built on the main thread
// and handed to the render thread whole; never edited once published.
struct RenderPlan {
    std::vector<RenderStep> steps;
    std::uint32_t capacityFrames = 0;
    std::uint32_t channels = 0; // of the last step, which feeds the output
    double sampleRate = 0.0;

    // Runs every step for `frames` (at most capacityFrames); the result is in the last step's
    // planes, or silence when the plan is empty. Render thread.
    void render(std::uint32_t frames, double sampleTime);
    const RenderStep* root() const { return steps.empty() ? nullptr : &steps.back(); }
};

// Copies the first `frames` of `from` into `to`, mapping channels: a mono source feeds every
// channel, a wider one gives its first channels; multiplied by `gain` and added when `add`.
void mixPlanes(const RenderStep& from, float* const* to, std::uint32_t toChannels, std::uint32_t frames,
    float gain, bool add);
// Adds the first `frames` of `from` into `to` as mixPlanes does, the gain moving in equal steps
// from `gainFrom` (before the first frame) to `gainTo` (at the last).
void addPlanesRamped(const RenderStep& from, float* const* to, std::uint32_t toChannels, std::uint32_t frames,
    float gainFrom, float gainTo);
// Multiplies planes in place, the gain moving from `gainFrom` to `gainTo` as above.
void scalePlanesRamped(
    float* const* planes, std::uint32_t channels, std::uint32_t frames, float gainFrom, float gainTo);

} // namespace engine
