/*
 * Follows the loudest channel with an attack and release envelope, turns its excess over the
 * threshold into one gain, and applies that gain to delayed copies of the channels. Set-up sizes
 * the delay lines for the longest look-ahead, so render can follow a moved parameter without
 * allocating. Parameters are read once per block, while the envelope and the lines carry over from
 * one block to the next.
 */
#include "platform/au/effects/CompressorUnit.h"

#include "platform/au/dsp/Decibels.h"
#include "platform/au/dsp/Peak.h"

#include <cmath>

namespace au {

CompressorUnit::CompressorUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_threshold(m_parameters.add(
          kThreshold, "threshold", "Threshold", -60.0f, 0.0f, -20.0f, ParameterUnit::decibels))
    , m_ratio(m_parameters.add(kRatio, "ratio", "Ratio", 1.0f, 20.0f, 4.0f, ParameterUnit::ratio))
    , m_attack(m_parameters.add(kAttack, "attack", "Attack", 0.1f, 200.0f, 5.0f, ParameterUnit::milliseconds))
    , m_release(m_parameters.add(
          kRelease, "release", "Release", 5.0f, 2000.0f, 100.0f, ParameterUnit::milliseconds))
    , m_lookAhead(m_parameters.add(kLookAhead, "lookAhead", "Look-Ahead", 0.0f, kMaximumLookAheadMs, 5.0f,
          ParameterUnit::milliseconds))
    , m_makeUp(
          m_parameters.add(kMakeUp, "makeUp", "Make-Up Gain", 0.0f, 24.0f, 0.0f, ParameterUnit::decibels))
{
}

std::size_t CompressorUnit::lookAheadFrames() const
{
    // Rounded to whole frames; latency() divides the same count back into seconds, so it reports
    // the delay in real samples: 5 ms at 48000 Hz is 240 frames.
    return std::size_t(std::lround(double(m_lookAhead.value()) * 0.001 * sampleRate()));
}

double CompressorUnit::latency() const
{
    return double(lookAheadFrames()) / sampleRate();
}

void CompressorUnit::setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t)
{
    m_envelope = 0;
    const auto maximum = std::size_t(std::ceil(double(kMaximumLookAheadMs) * 0.001 * sampleRate));
    dsp::resizeLines(m_lines, channelCount, maximum);
}

void CompressorUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    const std::size_t delay = std::min(lookAheadFrames(), m_lines[0].maximumDelay());
    const float threshold = m_threshold.value();
    const float slope = 1.0f - 1.0f / m_ratio.value();
    const float attack = dsp::onePoleCoefficient(m_attack.value(), sampleRate());
    const float release = dsp::onePoleCoefficient(m_release.value(), sampleRate());
    const float makeUp = dsp::decibelsToGain(m_makeUp.value());
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Measured before the channel loop below overwrites this frame in place with delayed
        // samples.
        const float level = dsp::framePeak(channels, channelCount, i);
        // A coefficient nearer 1 keeps more of the old envelope and so moves more slowly; a rising
        // level uses the attack, a falling or equal one the release.
        const float coefficient = level > m_envelope ? attack : release;
        m_envelope = coefficient * m_envelope + (1.0f - coefficient) * level;
        const float over = dsp::gainToDecibels(m_envelope) - threshold;
        // With a threshold of -20, a ratio of 4 and an envelope at -8 dB, over is 12 and slope
        // 0.75, so the gain is -9 dB and the level lands at -17, keeping a quarter of the excess.
        // Make-up applies below the threshold too.
        const float gain = over > 0 ? dsp::decibelsToGain(-over * slope) * makeUp : makeUp;
        for (std::uint32_t c = 0; c < channelCount; ++c)
            channels[c][i] = m_lines[c].process(channels[c][i], delay) * gain;
    }
}

std::shared_ptr<const ViewFactory> CompressorUnit::makeViewFactory() const
{
    using Kind = EditorControl::Kind;
    // Controls name their parameters by the addresses the constructor registers, so the two must
    // stay in step.
    return std::make_shared<LayoutViewFactory>(600, 400,
        std::vector<EditorControl> {
            { Kind::slider, kThreshold, "Threshold", 30, 40, 60, 300 },
            { Kind::knob, kRatio, "Ratio", 130, 60, 120, 120 },
            { Kind::knob, kAttack, "Attack", 270, 60, 120, 120 },
            { Kind::knob, kRelease, "Release", 410, 60, 120, 120 },
            { Kind::knob, kLookAhead, "Look-Ahead", 200, 220, 120, 120 },
            { Kind::slider, kMakeUp, "Make-Up", 510, 220, 60, 150 },
        });
}

} // namespace au
