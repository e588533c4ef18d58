/*
 * Passes an aggregate's rendered frames to sub-devices through a ring addressed by absolute frame
 * number. write() appends a cycle and advances the count; a SubDeviceReader then either follows
 * the aggregate's clock with its own fractional position, kept between read() calls, or takes the
 * newest frames with readLatest(). Both add into the output, so its earlier contents remain in the
 * mix. The ring does not check that a requested frame is still held: an old number returns
 * whatever now occupies its slot.
 */
#include "platform/hal/AggregateOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hal {

// At least one channel and one frame, so the modulo by m_capacity cannot divide by zero.
AggregateOutputRing::AggregateOutputRing(std::uint32_t channels, std::uint32_t capacityFrames)
    : m_channels(std::max<std::uint32_t>(channels, 1))
    , m_capacity(std::max<std::uint32_t>(capacityFrames, 1))
    , m_ring(std::size_t(m_capacity) * m_channels, 0.0f)
{
}

void AggregateOutputRing::write(const float* interleaved, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int64_t at = (m_written + i) % m_capacity;
        std::memcpy(&m_ring[std::size_t(at) * m_channels], interleaved + std::size_t(i) * m_channels,
            m_channels * sizeof(float));
    }
    m_written += frames;
}

float AggregateOutputRing::at(std::int64_t frame, std::uint32_t channel) const
{
    // The second modulo brings negative frames into range: with capacity 8, frame -3 gives -3,
    // then 5.
    const std::int64_t slot = ((frame % m_capacity) + m_capacity) % m_capacity;
    return m_ring[std::size_t(slot) * m_channels + channel];
}

SubDeviceReader::SubDeviceReader(Setup setup)
    : m_setup(setup)
{
}

namespace {

float cubic(float y0, float y1, float y2, float y3, float t)
{
    // Catmull-Rom: passes through y1 and y2 with continuous slope.
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = -0.5f * y0 + 0.5f * y2;
    return ((a * t + b) * t + c) * t + y1;
}

} // namespace

void SubDeviceReader::read(const AggregateOutputRing& ring, double aggregatePosition, std::uint32_t frames,
    float* out, std::uint32_t outChannels)
{
    // With 512 frames, step 1 and slack 128, a position of 10000 gives a target of 9358; the extra
    // 2 leaves room for the frames the cubic reads ahead.
    const double nominalSpan = double(frames) * m_setup.nominalStep;
    // Middle of the readable window: behind the frames written this cycle, with room on both sides.
    const double target = aggregatePosition - nominalSpan - double(m_setup.slackFrames) - 2.0;
    if (!m_primed) {
        // A whole-frame start lets an uncompensated reader at step 1 copy samples exactly.
        m_position = std::floor(target);
        m_primed = true;
    }
    // A reader that has drifted through its whole margin gets put back by the driver: the jump is
    // heard as a repeat (reader too fast) or a drop-out (too slow).
    const double error = m_position - target;
    const auto slack = double(m_setup.slackFrames);
    if (error > slack)
        m_position -= 2.0 * slack;
    else if (error < -slack)
        m_position += 2.0 * slack;
    double step = m_setup.nominalStep;
    if (m_setup.driftCompensated) {
        // A reader 100 frames ahead steps 0.01% slower; the clamp holds the change to 0.1%, which
        // keeps the pitch shift small.
        const double correction = std::clamp(-(m_position - target) * 1e-6, -1e-3, 1e-3);
        step = m_setup.actualStep * (1.0 + correction);
    }
    const std::uint32_t channels = std::min(m_setup.channelCount, outChannels);
    const std::uint32_t first = m_setup.firstChannel;
    // At whole positions the cubic would return y1 anyway, so it is skipped.
    const bool whole = step == 1.0 && m_position == std::floor(m_position);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double at = m_position + step * double(i);
        const auto index = std::int64_t(std::floor(at));
        const auto t = float(at - double(index));
        for (std::uint32_t c = 0; c < channels && first + c < ring.channels(); ++c) {
            float value;
            if (whole)
                value = ring.at(index, first + c);
            else
                value = cubic(ring.at(index - 1, first + c), ring.at(index, first + c),
                    ring.at(index + 1, first + c), ring.at(index + 2, first + c), t);
            out[std::size_t(i) * outChannels + c] += value;
        }
    }
    m_position += step * double(frames);
}

void SubDeviceReader::readLatest(
    const AggregateOutputRing& ring, std::uint32_t frames, float* out, std::uint32_t outChannels) const
{
    const std::uint32_t channels = std::min(m_setup.channelCount, outChannels);
    // Negative while fewer than `frames` frames have been written, which at() accepts.
    const std::int64_t first = ring.written() - std::int64_t(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels && m_setup.firstChannel + c < ring.channels(); ++c)
            out[std::size_t(i) * outChannels + c] += ring.at(first + i, m_setup.firstChannel + c);
    }
}

} // namespace hal
