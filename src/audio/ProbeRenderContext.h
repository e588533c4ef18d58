#pragma once

#include "audio/GateRamp.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {
struct AudioBufferList;
}

namespace olbrix {

class AudioRingBuffer;

// The bench engine's render side: pulls the ring through the output gate into the engine's
// buffers and keeps the output peak and the underrun count. Shared between the control side
// (which only sets the gate target and reads the counters) and the render callback.
class ProbeRenderContext {
public:
    // Control side, before rendering. Allocates and zeroes the scratch block.
    ProbeRenderContext(
        std::shared_ptr<AudioRingBuffer> ring, std::int64_t scratchFrames, std::int64_t rampFrames);
    ~ProbeRenderContext();

    ProbeRenderContext(const ProbeRenderContext&) = delete;
    ProbeRenderContext& operator=(const ProbeRenderContext&) = delete;

    // Render thread: one cycle of `frames` frames into one buffer per channel. Never allocates,
    // locks or logs.
    void render(std::uint32_t frames, std::int64_t channelCount, engine::AudioBufferList& output);

    // Any thread.
    void setGateTarget(float target) { gateTargetBits.store(bitsOf(target), std::memory_order_relaxed); }
    float consumePeak();
    // The render side empties the ring at the start of its next cycle: it is the ring's only reader.
    void requestDiscard() { discardRequested.store(true, std::memory_order_release); }
    void cancelDiscard() { discardRequested.store(false, std::memory_order_release); }
    std::uint64_t underrunCount() const { return underruns.load(std::memory_order_relaxed); }

    const std::shared_ptr<AudioRingBuffer> ring;
    float* const scratch;
    const std::int64_t scratchFrames;

private:
    static std::uint32_t bitsOf(float value);

    GateRamp ramp; // render thread only
    std::atomic<std::uint32_t> gateTargetBits;
    std::atomic<std::uint32_t> peakBits { 0 };
    std::atomic<std::uint64_t> underruns { 0 };
    std::atomic<bool> discardRequested { false };
};

} // namespace olbrix
