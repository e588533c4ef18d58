#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/dsp/DelayLine.h"

#include <array>
#include <vector>

namespace au {

// A brick-wall limiter: the gain each sample needs to stay under the ceiling is known a fixed
// look-ahead before the sample plays, so no output sample ever exceeds it. The gain recovers
// with `release`. Reports its look-ahead as latency.
class LimiterUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kCeiling = 0, kRelease = 1 };
    static constexpr double kLookAheadSeconds = 0.0015;

    LimiterUnit(const ComponentDescription& description, std::uint32_t version);

    double latency() const override;

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;
    std::shared_ptr<const ViewFactory> makeViewFactory() const override;

private:
    std::size_t lookAheadFrames() const;

    Parameter& m_ceiling;
    Parameter& m_release;
    float m_gain = 1.0f;
    // The gains the last look-ahead + 1 samples need; the smallest is what plays now.
    std::vector<float> m_needed;
    std::size_t m_neededWrite = 0;
    std::array<dsp::DelayLine, kMaximumChannels> m_lines;
};

} // namespace au
