/*
 * Turns a frequency, a gain and a Q into one set of peaking-filter coefficients, then runs planes
 * of samples through it, with the history between blocks kept in the caller's states.
 */
#include "platform/au/dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace au::dsp {

BiquadCoefficients BiquadCoefficients::peaking(double sampleRate, double frequency, double gainDb, double q)
{
    const double f = std::clamp(frequency, 1.0, 0.49 * sampleRate);
    // This is the square root of the linear gain, because the response at the centre is a squared:
    // 12 dB gives a = 1.995 and a peak of 3.98, while 0 dB gives a = 1 and an unchanged signal.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * std::max(q, 1e-3));
    const double cosw = std::cos(w0);
    const double a0 = 1.0 + alpha / a;
    BiquadCoefficients c;
    c.b0 = float((1.0 + alpha * a) / a0);
    c.b1 = float(-2.0 * cosw / a0);
    c.b2 = float((1.0 - alpha * a) / a0);
    c.a1 = float(-2.0 * cosw / a0);
    c.a2 = float((1.0 - alpha / a) / a0);
    return c;
}

void filterPlanes(const BiquadCoefficients& coefficients, BiquadState* states, float* const* planes,
    std::uint32_t count, std::uint32_t frames) noexcept
{
    const BiquadCoefficients k = coefficients;
    std::uint32_t c = 0;
    // A count of 5 gives pairs (0, 1) and (2, 3) and leaves plane 4 to the single loop below;
    // count - 1 would wrap at zero.
    for (; c + 1 < count; c += 2) {
        BiquadState left = states[c];
        BiquadState right = states[c + 1];
        float* a = planes[c];
        float* b = planes[c + 1];
        for (std::uint32_t i = 0; i < frames; ++i) {
            a[i] = left.process(k, a[i]);
            b[i] = right.process(k, b[i]);
        }
        states[c] = left;
        states[c + 1] = right;
    }
    if (c < count) {
        BiquadState state = states[c];
        float* a = planes[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            a[i] = state.process(k, a[i]);
        states[c] = state;
    }
}

} // namespace au::dsp
