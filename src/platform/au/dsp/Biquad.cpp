#include "platform/au/dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace au::dsp {

BiquadCoefficients BiquadCoefficients::peaking(double sampleRate, double frequency, double gainDb, double q)
{
    const double f = std::clamp(frequency, 1.0, 0.49 * sampleRate);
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

} // namespace au::dsp
