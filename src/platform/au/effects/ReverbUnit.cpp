/*
 * Feeds each channel through parallel feedback combs, whose sum then passes through a chain of
 * all-pass filters that thicken the echoes, and blends the result with the dry signal. Set-up
 * fixes the delay lengths and allocates the lines; the room size only changes the comb feedback,
 * so render never resizes anything. Channels share no state, which is why each can be rendered
 * whole before the next.
 */
#include "platform/au/effects/ReverbUnit.h"

#include <cmath>

namespace au {

namespace {
// Mutually prime-ish lengths, so the combs' echoes do not pile up on one another.
constexpr std::array<double, ReverbUnit::kCombs> kCombMs { 25.3, 26.9, 28.9, 30.7, 32.3, 33.8, 35.3, 36.7 };
constexpr std::array<double, ReverbUnit::kAllPasses> kAllPassMs { 12.6, 10.0, 7.7, 5.1 };
// Lengthens the delays a little more on each further channel so their tails differ: at 48000 Hz
// the first comb is 1214 frames on channel 0 and 1240 on channel 1.
constexpr double kChannelSpreadMs = 0.53;
// One eighth, so the eight summed combs together weigh the input by one.
constexpr float kInputScale = 0.125f;
constexpr float kAllPassGain = 0.5f;
} // namespace

ReverbUnit::ReverbUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_size(m_parameters.add(kSize, "size", "Room Size", 0.0f, 100.0f, 50.0f, ParameterUnit::percent))
    , m_damping(m_parameters.add(kDamping, "damping", "Damping", 0.0f, 100.0f, 40.0f, ParameterUnit::percent))
    , m_mix(m_parameters.add(kMix, "mix", "Mix", 0.0f, 100.0f, 30.0f, ParameterUnit::percent))
{
}

void ReverbUnit::setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t)
{
    const auto frames = [sampleRate](double ms) {
        // At least one frame, because render reads a line before writing to it and a delay of 0
        // would not mean the current sample.
        return std::max<std::size_t>(1, std::size_t(std::lround(ms * 0.001 * sampleRate)));
    };
    for (std::uint32_t c = 0; c < kMaximumChannels; ++c) {
        auto& channel = m_channels[c];
        const double spread = kChannelSpreadMs * c;
        for (std::size_t k = 0; k < kCombs; ++k) {
            auto& comb = channel.combs[k];
            comb.delay = frames(kCombMs[k] + spread);
            comb.filtered = 0;
            if (c < channelCount)
                comb.line.resize(comb.delay);
            else
                comb.line = {};
        }
        for (std::size_t k = 0; k < kAllPasses; ++k) {
            auto& allPass = channel.allPasses[k];
            allPass.delay = frames(kAllPassMs[k] + spread * 0.5);
            if (c < channelCount)
                allPass.line.resize(allPass.delay);
            else
                allPass.line = {};
        }
    }
}

void ReverbUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    // Runs from 0.70 to 0.98, with 0.84 at the default size of 50; staying below 1 makes the tail
    // decay.
    const float feedback = 0.70f + 0.28f * m_size.value() * 0.01f;
    // Runs from 0.05 to 0.95, so the low-pass in the loop neither vanishes nor freezes.
    const float damping = 0.05f + 0.9f * m_damping.value() * 0.01f;
    const float wet = m_mix.value() * 0.01f;
    const float dry = 1.0f - wet;
    for (std::uint32_t c = 0; c < channelCount; ++c) {
        float* samples = channels[c];
        auto& channel = m_channels[c];
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float x = samples[i];
            const float input = x * kInputScale;
            float sum = 0;
            for (auto& comb : channel.combs) {
                const float out = comb.line.read(comb.delay);
                // A one-pole low-pass in the loop: highs die away faster, as in a real room.
                comb.filtered = out * (1.0f - damping) + comb.filtered * damping;
                // The low-pass has unity gain at the lowest frequencies, so the feedback alone
                // sets how long those ring.
                comb.line.write(input + comb.filtered * feedback);
                sum += out;
            }
            for (auto& allPass : channel.allPasses) {
                const float delayed = allPass.line.read(allPass.delay);
                const float in = sum + delayed * kAllPassGain;
                allPass.line.write(in);
                // Subtracting the same share of what was just stored keeps the level equal at all
                // frequencies and alters only their timing; with different gains in the two lines
                // the filter would colour the sound.
                sum = delayed - in * kAllPassGain;
            }
            samples[i] = dry * x + wet * sum;
        }
    }
}

} // namespace au
