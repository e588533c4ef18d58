/*
 * Works out the gain each incoming frame needs, holds those needs in a ring spanning the
 * look-ahead, and plays the delayed channels at the smallest of them or a slowly recovering gain,
 * whichever is lower. Set-up must size the ring and the delay lines together, since render depends
 * on both covering the same span. The gain is shared by the channels and persists between blocks.
 */
#include "platform/au/effects/LimiterUnit.h"

#include "platform/au/dsp/Decibels.h"
#include "platform/au/dsp/Peak.h"

#include <algorithm>
#include <cmath>

namespace au {

LimiterUnit::LimiterUnit(const ComponentDescription& description, std::uint32_t version)
    : AudioUnit(description, version)
    , m_ceiling(
          m_parameters.add(kCeiling, "ceiling", "Ceiling", -24.0f, 0.0f, -1.0f, ParameterUnit::decibels))
    , m_release(
          m_parameters.add(kRelease, "release", "Release", 1.0f, 1000.0f, 50.0f, ParameterUnit::milliseconds))
{
}

std::size_t LimiterUnit::lookAheadFrames() const
{
    return std::size_t(std::lround(kLookAheadSeconds * sampleRate()));
}

double LimiterUnit::latency() const
{
    return double(lookAheadFrames()) / sampleRate();
}

void LimiterUnit::setUpRender(double, std::uint32_t channelCount, std::uint32_t)
{
    const std::size_t lookAhead = lookAheadFrames();
    m_gain = 1.0f;
    // The extra slot lets the window cover both the newest frame and the one now playing: 72
    // frames at 48000 Hz need 73 slots. A need of 1 means no reduction, which suits the silent
    // lines.
    m_needed.assign(lookAhead + 1, 1.0f);
    m_neededWrite = 0;
    dsp::resizeLines(m_lines, channelCount, lookAhead);
}

void LimiterUnit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    const std::size_t lookAhead = m_needed.size() - 1;
    const float ceiling = dsp::decibelsToGain(m_ceiling.value());
    const float release = dsp::onePoleCoefficient(m_release.value(), sampleRate());
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float peak = dsp::framePeak(channels, channelCount, i);
        // A peak of 2 under a ceiling of 0.5 needs a gain of 0.25.
        m_needed[m_neededWrite] = peak > ceiling ? ceiling / peak : 1.0f;
        if (++m_neededWrite == m_needed.size())
            m_neededWrite = 0;
        // The window holds the need of every sample from the one playing now to the newest.
        const float needed = *std::min_element(m_needed.begin(), m_needed.end());
        // Shrinks the distance to unity by the release coefficient: at 50 ms and 48000 Hz, a gain
        // of 0.5 becomes about 0.50021.
        const float recovered = 1.0f - release * (1.0f - m_gain);
        // A new need takes hold at once, while recovery can never rise past what the window still
        // requires.
        m_gain = std::fmin(needed, recovered);
        for (std::uint32_t c = 0; c < channelCount; ++c)
            channels[c][i] = m_lines[c].process(channels[c][i], lookAhead) * m_gain;
    }
}

std::shared_ptr<const ViewFactory> LimiterUnit::makeViewFactory() const
{
    using Kind = EditorControl::Kind;
    return std::make_shared<LayoutViewFactory>(260, 240,
        std::vector<EditorControl> {
            { Kind::slider, kCeiling, "Ceiling", 40, 30, 60, 180 },
            { Kind::knob, kRelease, "Release", 130, 60, 100, 100 },
        });
}

} // namespace au
