#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/dsp/DelayLine.h"

#include <array>

namespace au {

// A feed-forward compressor with look-ahead: the level is measured on the incoming signal and
// the gain applied to the signal delayed by the look-ahead, so the gain is down before a peak
// arrives. The look-ahead is the latency it reports.
class CompressorUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress {
        kThreshold = 0,
        kRatio = 1,
        kAttack = 2,
        kRelease = 3,
        kLookAhead = 4,
        kMakeUp = 5,
    };
    static constexpr float kMaximumLookAheadMs = 20.0f;

    CompressorUnit(const ComponentDescription& description, std::uint32_t version);

    double latency() const override;

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;
    std::shared_ptr<const ViewFactory> makeViewFactory() const override;

private:
    std::size_t lookAheadFrames() const;

    Parameter& m_threshold;
    Parameter& m_ratio;
    Parameter& m_attack;
    Parameter& m_release;
    Parameter& m_lookAhead;
    Parameter& m_makeUp;
    float m_envelope = 0;
    std::array<dsp::DelayLine, kMaximumChannels> m_lines;
};

} // namespace au
