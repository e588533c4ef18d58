#include "audio/ToneGenerator.h"

#include "audio/Precondition.h"

#include <cmath>

namespace olbrix {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

ToneGenerator::ToneGenerator(double frequency, float amplitude, double sampleRate)
    : frequency(frequency)
    , amplitude(amplitude)
    , sampleRate(sampleRate)
{
}

void ToneGenerator::render(std::int64_t frames, std::int64_t channelCount, float* out)
{
    requirePrecondition(frames >= 0 && channelCount >= 0, "ToneGenerator::render: negative count");
    if (frames == 0)
        return;
    const double increment = frequency * kTwoPi / sampleRate;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double s = std::sin(phase);
        phase += increment;
        if (phase > kTwoPi)
            phase -= kTwoPi;
        // One subtraction is enough for any tone below the sample rate; beyond that (or for a
        // negative frequency) the phase would drift away from zero and lose precision.
        if (phase > kTwoPi || phase < 0.0 || !std::isfinite(phase))
            phase = std::isfinite(phase) ? phase - kTwoPi * std::floor(phase / kTwoPi) : 0.0;
        const float v = amplitude * static_cast<float>(s);
        float* frame = out + i * channelCount;
        for (std::int64_t c = 0; c < channelCount; ++c)
            frame[c] = v;
    }
}

} // namespace olbrix
