#pragma once

#include <cmath>

namespace au::dsp {

inline float decibelsToGain(float decibels)
{
    return std::pow(10.0f, decibels / 20.0f);
}

// Silence (and NaN) maps to a floor instead of minus infinity, so level arithmetic stays finite.
inline float gainToDecibels(float gain)
{
    return 20.0f * std::log10(gain > 1e-9f ? gain : 1e-9f);
}

// The per-sample coefficient of a one-pole smoother that covers about 63 % of a step in `ms`.
inline float onePoleCoefficient(float ms, double sampleRate)
{
    const double samples = double(ms) * 0.001 * sampleRate;
    return samples <= 0 ? 0.0f : float(std::exp(-1.0 / samples));
}

} // namespace au::dsp
