/*
 * Runs the channels through one peaking filter whose coefficients follow three parameters. Set-up
 * clears the filter history and designs the coefficients for the new sample rate; each render call
 * then checks the parameters once before filtering, so changes take effect at block boundaries.
 * Filter states survive a redesign, which lets the signal continue through a parameter change.
 */
#include "platform/au/effects/ParametricEQUnit.h"

#include <algorithm>

namespace au {

ParametricEQUnit::ParametricEQUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_frequency(m_parameters.add(
          kFrequency, "frequency", "Frequency", 20.0f, 20000.0f, 1000.0f, ParameterUnit::hertz))
    , m_gain(m_parameters.add(kGain, "gain", "Gain", -24.0f, 24.0f, 0.0f, ParameterUnit::decibels))
    , m_q(m_parameters.add(kQ, "q", "Q", 0.1f, 18.0f, 1.0f, ParameterUnit::generic))
{
}

void ParametricEQUnit::setUpRender(double sampleRate, std::uint32_t, std::uint32_t)
{
    m_rate = sampleRate;
    // The comparison in updateCoefficients() leaves out the sample rate, so impossible values are
    // stored here to force a redesign even when the parameters have not moved.
    m_designed = { -1, -1, -1 };
    m_state = {};
    updateCoefficients();
}

// Designing costs a few transcendental calls, so it runs only when a parameter moved.
void ParametricEQUnit::updateCoefficients() noexcept
{
    // One snapshot is compared, remembered and designed from, so the three uses agree.
    const std::array<float, 3> now { m_frequency.value(), m_gain.value(), m_q.value() };
    if (now == m_designed)
        return;
    m_designed = now;
    m_coefficients = dsp::BiquadCoefficients::peaking(m_rate, now[0], now[1], now[2]);
}

void ParametricEQUnit::render(
    float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    updateCoefficients();
    // The limit keeps the filter within the kMaximumChannels states held in m_state.
    dsp::filterPlanes(m_coefficients, m_state.data(), channels,
        std::min<std::uint32_t>(channelCount, kMaximumChannels), frames);
}

std::shared_ptr<const ViewFactory> ParametricEQUnit::makeViewFactory() const
{
    using Kind = EditorControl::Kind;
    return std::make_shared<LayoutViewFactory>(420, 200,
        std::vector<EditorControl> {
            { Kind::knob, kFrequency, "Frequency", 20, 40, 110, 130 },
            { Kind::knob, kGain, "Gain", 155, 40, 110, 130 },
            { Kind::knob, kQ, "Q", 290, 40, 110, 130 },
        });
}

} // namespace au
