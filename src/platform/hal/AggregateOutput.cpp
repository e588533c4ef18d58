#include "platform/hal/AggregateOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hal {

AggregateOutputRing::AggregateOutputRing(std::uint32_t channels, std::uint32_t capacityFrames)
    : channels_(std::max<std::uint32_t>(channels, 1))
    , capacity_(std::max<std::uint32_t>(capacityFrames, 1))
    , ring_(std::size_t(capacity_) * channels_, 0.0f)
{
}

void AggregateOutputRing::write(const float* interleaved, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int64_t at = (written_ + i) % capacity_;
        std::memcpy(&ring_[std::size_t(at) * channels_], interleaved + std::size_t(i) * channels_,
            channels_ * sizeof(float));
    }
    written_ += frames;
}

float AggregateOutputRing::at(std::int64_t frame, std::uint32_t channel) const
{
    const std::int64_t slot = ((frame % capacity_) + capacity_) % capacity_;
    return ring_[std::size_t(slot) * channels_ + channel];
}

SubDeviceReader::SubDeviceReader(Setup setup)
    : setup_(setup)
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
    const double nominalSpan = double(frames) * setup_.nominalStep;
    // Middle of the readable window: behind the frames written this cycle, with room on both sides.
    const double target = aggregatePosition - nominalSpan - double(setup_.slackFrames) - 2.0;
    if (!primed_) {
        position_ = std::floor(target);
        primed_ = true;
    }
    // A reader that has drifted through its whole margin gets put back by the driver: the jump is
    // heard as a repeat (reader too fast) or a drop-out (too slow).
    const double error = position_ - target;
    const double slack = double(setup_.slackFrames);
    if (error > slack)
        position_ -= 2.0 * slack;
    else if (error < -slack)
        position_ += 2.0 * slack;
    double step = setup_.nominalStep;
    if (setup_.driftCompensated) {
        const double correction = std::clamp(-(position_ - target) * 1e-6, -1e-3, 1e-3);
        step = setup_.actualStep * (1.0 + correction);
    }
    const std::uint32_t channels = std::min(setup_.channelCount, outChannels);
    const std::uint32_t first = setup_.firstChannel;
    const bool whole = step == 1.0 && position_ == std::floor(position_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double at = position_ + step * double(i);
        const auto index = std::int64_t(std::floor(at));
        const float t = float(at - double(index));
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
    position_ += step * double(frames);
}

} // namespace hal
