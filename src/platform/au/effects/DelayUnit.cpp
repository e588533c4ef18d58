/*
 * Mixes each channel with an echo read from its own delay line, whose input includes part of that
 * echo so repeats die away. Set-up stores the sample rate and sizes the lines for the longest
 * time. Render then converts the time parameter to frames once per block, limited to what the
 * lines hold.
 */
#include "platform/au/effects/DelayUnit.h"

#include <cmath>

namespace au {

DelayUnit::DelayUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_time(
          m_parameters.add(kTime, "time", "Time", 0.0f, kMaximumTimeMs, 250.0f, ParameterUnit::milliseconds))
    , m_feedback(
          m_parameters.add(kFeedback, "feedback", "Feedback", 0.0f, 95.0f, 30.0f, ParameterUnit::percent))
    , m_mix(m_parameters.add(kMix, "mix", "Mix", 0.0f, 100.0f, 50.0f, ParameterUnit::percent))
{
}

void DelayUnit::setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t)
{
    m_rate = sampleRate;
    const auto maximum = std::size_t(std::ceil(double(kMaximumTimeMs) * 0.001 * sampleRate));
    dsp::resizeLines(m_lines, channelCount, maximum);
}

void DelayUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    const auto delay = std::min(
        m_lines[0].maximumDelay(), std::size_t(std::lround(double(m_time.value()) * 0.001 * m_rate)));
    // At most 0.95, so repeats shrink: 30 percent gives echoes of 1, 0.3 and 0.09 times the input
    // before mixing.
    const float feedback = m_feedback.value() * 0.01f;
    const float wet = m_mix.value() * 0.01f;
    const float dry = 1.0f - wet;
    for (std::uint32_t c = 0; c < channelCount; ++c) {
        float* samples = channels[c];
        auto& line = m_lines[c];
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float x = samples[i];
            float echo = x;
            // The read comes before the write, so a delay of 0 would fetch the oldest slot; the
            // other branch passes the input through and still records it for a later, longer
            // delay.
            if (delay > 0) {
                echo = line.read(delay);
                line.write(x + feedback * echo);
            } else {
                line.write(x);
            }
            samples[i] = dry * x + wet * echo;
        }
    }
}

} // namespace au
