#pragma once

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

} // namespace au::dsp
