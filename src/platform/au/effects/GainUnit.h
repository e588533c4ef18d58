#pragma once

#include "platform/au/AudioUnit.h"

namespace au {

// Trim: one gain in decibels, ramped across a block when it changes so a move never clicks.
class GainUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kGain = 0 };

    GainUnit(const ComponentDescription& description, std::uint32_t version);

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;

private:
    Parameter& m_gain;
    float m_current = 1.0f;
};

} // namespace au
