#pragma once

#include <cstdint>

namespace au::dsp {

// Second-order section in transposed direct form II; coefficients normalised by a0.
struct BiquadCoefficients {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // A peaking bell: `gainDb` at `frequency`, bandwidth set by `q`. The frequency is kept
    // below Nyquist.
    static BiquadCoefficients peaking(double sampleRate, double frequency, double gainDb, double q);
};

struct BiquadState {
    float z1 = 0;
    float z2 = 0;

    float process(const BiquadCoefficients& c, float x)
    {
        const float y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }
};

// Filters the first `frames` samples of `count` planes in place, plane c through states[c]. The
// states stay in registers for the block, and planes go two to a loop so their recursions overlap
// instead of each sample waiting on the one before it.
void filterPlanes(const BiquadCoefficients& coefficients, BiquadState* states, float* const* planes,
    std::uint32_t count, std::uint32_t frames) noexcept;

} // namespace au::dsp
