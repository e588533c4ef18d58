/*
 * Keeps one set of filter coefficients for the channels and a separate filter state for each,
 * redesigning the coefficients when the parameters differ from those last used.
 */
#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/dsp/Biquad.h"

#include <array>

namespace au {

// One peaking band: a bell of `gain` decibels at `frequency`, as wide as `q` makes it.
class ParametricEQUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kFrequency = 0, kGain = 1, kQ = 2 };

    ParametricEQUnit(const ComponentDescription& description, std::uint32_t version);

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;
    std::shared_ptr<const ViewFactory> makeViewFactory() const override;

private:
    void updateCoefficients() noexcept;

    Parameter& m_frequency;
    Parameter& m_gain;
    Parameter& m_q;
    double m_rate = kDefaultSampleRate;
    // Frequency, gain and Q behind m_coefficients; a frequency of -1 lies below the registered
    // minimum of 20, so the first comparison fails.
    std::array<float, 3> m_designed { -1, -1, -1 };
    dsp::BiquadCoefficients m_coefficients;
    std::array<dsp::BiquadState, kMaximumChannels> m_state {};
};

} // namespace au
