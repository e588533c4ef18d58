/*
 * Multiplies the channels by a gain that moves in a straight line from the previous block's value
 * to the current parameter; set-up starts at the parameter's value, so the first block does not
 * fade in.
 */
#include "platform/au/effects/GainUnit.h"

#include "platform/au/dsp/Decibels.h"

namespace au {

GainUnit::GainUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_gain(m_parameters.add(kGain, "gain", "Gain", -60.0f, 24.0f, 0.0f, ParameterUnit::decibels))
{
}

void GainUnit::setUpRender(double, std::uint32_t, std::uint32_t)
{
    m_current = dsp::decibelsToGain(m_gain.value());
}

void GainUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    const float target = dsp::decibelsToGain(m_gain.value());
    // Going from 1.0 to 0.5 in 4 frames gives a step of -0.125 and gains of 0.875, 0.75, 0.625 and
    // 0.5, so the last frame reaches the target.
    const float step = frames > 0 ? (target - m_current) / float(frames) : 0.0f;
    for (std::uint32_t c = 0; c < channelCount; ++c) {
        float* samples = channels[c];
        if (step == 0.0f) {
            for (std::uint32_t i = 0; i < frames; ++i)
                samples[i] *= target;
        } else {
            for (std::uint32_t i = 0; i < frames; ++i)
                samples[i] *= m_current + step * float(i + 1);
        }
    }
    // Stored after the channel loop, so each channel runs the same ramp.
    m_current = target;
}

} // namespace au
