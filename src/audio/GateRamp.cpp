/*
 * Moves a gain towards its target by a fixed step per call; clamping to the target makes it land
 * there exactly, which isSettled needs for its equality test.
 */
#include "audio/GateRamp.h"

#include "audio/Precondition.h"

#include <algorithm>

namespace olbrix {

namespace {
float stepFor(std::int64_t rampFrames)
{
    // Keeps the division below from meeting zero; 4 frames give a step of 0.25.
    requirePrecondition(rampFrames >= 1, "GateRamp: rampFrames below 1");
    return 1.0f / static_cast<float>(rampFrames);
}
} // namespace

GateRamp::GateRamp(float initial, std::int64_t rampFrames)
    : current(initial)
    , target(initial)
    , stepPerSample(stepFor(rampFrames))
{
}

float GateRamp::next()
{
    if (current < target)
        current = std::min(target, current + stepPerSample);
    else if (current > target)
        current = std::max(target, current - stepPerSample);
    return current;
}

} // namespace olbrix
