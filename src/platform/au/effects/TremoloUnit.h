#pragma once

#include "platform/au/AudioUnit.h"

namespace au {

// A tremolo: the level swings between full and (1 - depth) `rate` times a second.
class TremoloUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kRate = 0, kDepth = 1 };

    TremoloUnit(const ComponentDescription& description, std::uint32_t version);

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;
    std::shared_ptr<const ViewFactory> makeViewFactory() const override;

private:
    Parameter& m_rate;
    Parameter& m_depth;
    double m_phase = 0;
};

} // namespace au
