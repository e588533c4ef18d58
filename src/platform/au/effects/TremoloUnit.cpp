/*
 * Multiplies every channel by a gain that follows a raised cosine, computed once per frame so that
 * all channels swing together. The phase counts cycles from 0 to 1 and carries over between render
 * calls, so blocks join without a jump.
 */
#include "platform/au/effects/TremoloUnit.h"

#include <cmath>
#include <numbers>

namespace au {

TremoloUnit::TremoloUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_rate(m_parameters.add(kRate, "rate", "Rate", 0.1f, 20.0f, 5.0f, ParameterUnit::hertz))
    , m_depth(m_parameters.add(kDepth, "depth", "Depth", 0.0f, 100.0f, 50.0f, ParameterUnit::percent))
{
}

void TremoloUnit::setUpRender(double, std::uint32_t, std::uint32_t)
{
    // At phase 0 the cosine is 1 and the swing 0, so rendering starts at full level.
    m_phase = 0;
}

void TremoloUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    const double step = double(m_rate.value()) / sampleRate();
    const float depth = m_depth.value() * 0.01f;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Runs from 0 at phase 0 to 1 at phase 0.5; with a depth of 50 percent the gain then falls
        // from 1 to 0.5.
        const float swing = 0.5f - 0.5f * float(std::cos(2.0 * std::numbers::pi * m_phase));
        const float gain = 1.0f - depth * swing;
        for (std::uint32_t c = 0; c < channelCount; ++c)
            channels[c][i] *= gain;
        m_phase += step;
        if (m_phase >= 1.0)
            m_phase -= 1.0;
    }
}

std::shared_ptr<const ViewFactory> TremoloUnit::makeViewFactory() const
{
    using Kind = EditorControl::Kind;
    return std::make_shared<LayoutViewFactory>(300, 180,
        std::vector<EditorControl> {
            { Kind::knob, kRate, "Rate", 30, 30, 110, 120 },
            { Kind::knob, kDepth, "Depth", 160, 30, 110, 120 },
        });
}

} // namespace au
