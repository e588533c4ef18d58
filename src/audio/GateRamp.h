#pragma once

#include <cstdint>

namespace olbrix {

// A linear gain ramp with a fixed step: a full swing between 0 and 1 takes exactly
// `rampFrames` steps and never overshoots. Owned by one thread (the bench's render thread).
class GateRamp {
public:
    GateRamp(float initial, std::int64_t rampFrames);

    // Moves one step towards the target and returns the new gain. Real-time safe.
    float next();
    bool isSettled() const { return current == target; }

    float current;
    float target;
    const float stepPerSample;
};

} // namespace olbrix
