/*
 * Renders each output cycle by moving interleaved frames from the ring into a scratch block, then
 * applying the gate ramp and spreading them over one buffer per channel. The control side reaches
 * the render thread only through atomics: gate target and discard request go in, peak and underrun
 * count come out.
 */
#include "audio/ProbeRenderContext.h"

#include "audio/AudioRingBuffer.h"
#include "platform/engine/AudioBufferList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace olbrix {

ProbeRenderContext::ProbeRenderContext(
    std::shared_ptr<AudioRingBuffer> ring, std::int64_t scratchFrames, std::int64_t rampFrames)
    : ring(std::move(ring))
    , scratch(new float[std::size_t(scratchFrames * this->ring->channelCount())]())
    , scratchFrames(scratchFrames)
    , ramp(1.0f, rampFrames)
    , gateTargetBits(bitsOf(1.0f))
{
}

ProbeRenderContext::~ProbeRenderContext()
{
    delete[] scratch;
}

std::uint32_t ProbeRenderContext::bitsOf(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

float ProbeRenderContext::consumePeak()
{
    return std::bit_cast<float>(peakBits.exchange(0, std::memory_order_relaxed));
}

void ProbeRenderContext::render(
    std::uint32_t frames, std::int64_t channelCount, engine::AudioBufferList& output)
{
    if (discardRequested.exchange(false, std::memory_order_acq_rel))
        ring->drain();
    const std::int64_t n = std::min<std::int64_t>(scratchFrames, frames);
    const std::int64_t got = ring->read(scratch, n);
    // Only a wholly empty ring counts as an underrun. A short read is padded, or old scratch
    // samples would play again: with 300 of 512 stereo frames read, the last 424 floats are
    // zeroed.
    if (got < n) {
        if (got == 0)
            underruns.fetch_add(1, std::memory_order_relaxed);
        std::memset(scratch + got * channelCount, 0, std::size_t((n - got) * channelCount) * sizeof(float));
    }

    ramp.target = std::bit_cast<float>(gateTargetBits.load(std::memory_order_relaxed));
    const std::int64_t channels = std::min<std::int64_t>(channelCount, output.numberBuffers);
    float cyclePeak = 0.0f;
    for (std::int64_t i = 0; i < n; ++i) {
        // The ramp steps once per frame, outside the channel loop, so all channels share one gain.
        const float gain = ramp.next();
        for (std::int64_t c = 0; c < channels; ++c) {
            const float sample = gain * scratch[i * channelCount + c];
            if (auto* data = static_cast<float*>(output.buffers[c].data))
                data[i] = sample;
            cyclePeak = std::max(cyclePeak, std::fabs(sample));
        }
    }

    // A cycle longer than the scratch block ends in silence: with 4096 scratch frames and 5000
    // asked for, the last 904 are zeroed.
    if (n < frames)
        for (std::uint32_t b = 0; b < output.numberBuffers; ++b)
            if (auto* data = static_cast<float*>(output.buffers[b].data))
                std::memset(data + n, 0, std::size_t(frames - n) * sizeof(float));

    if (cyclePeak > std::bit_cast<float>(peakBits.load(std::memory_order_relaxed)))
        peakBits.store(bitsOf(cyclePeak), std::memory_order_relaxed);
}

} // namespace olbrix
