#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/dsp/DelayLine.h"

#include <array>

namespace au {

// A hall reverb: a bank of damped feedback combs in parallel, then all-pass diffusers in series,
// per channel, each channel's delays slightly detuned for width.
class ReverbUnit final : public AudioUnit {
public:
    enum Address : ParameterAddress { kSize = 0, kDamping = 1, kMix = 2 };
    static constexpr std::size_t kCombs = 8;
    static constexpr std::size_t kAllPasses = 4;

    ReverbUnit(const ComponentDescription& description, std::uint32_t version);

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;

private:
    struct Comb {
        dsp::DelayLine line;
        std::size_t delay = 1;
        float filtered = 0;
    };
    struct AllPass {
        dsp::DelayLine line;
        std::size_t delay = 1;
    };
    struct Channel {
        std::array<Comb, kCombs> combs;
        std::array<AllPass, kAllPasses> allPasses;
    };

    Parameter& m_size;
    Parameter& m_damping;
    Parameter& m_mix;
    std::array<Channel, kMaximumChannels> m_channels;
};

} // namespace au
