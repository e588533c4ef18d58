#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/dsp/DelayLine.h"

#include <array>

namespace au {

// An echo: the input delayed by `time`, fed back by `feedback`, blended with the dry signal.
class DelayUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kTime = 0, kFeedback = 1, kMix = 2 };
    static constexpr float kMaximumTimeMs = 2000.0f;

    DelayUnit(const ComponentDescription& description, std::uint32_t version);

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;

private:
    Parameter& m_time;
    Parameter& m_feedback;
    Parameter& m_mix;
    double m_rate = kDefaultSampleRate;
    std::array<dsp::DelayLine, kMaximumChannels> m_lines;
};

} // namespace au
