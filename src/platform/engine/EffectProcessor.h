#pragma once

#include <cstdint>

namespace engine {

// What an effect node runs: in-place processing of one block, with its own bypass flag and
// latency. The effect node owns nothing of it but a shared reference.
class EffectProcessor {
public:
    virtual ~EffectProcessor() = default;
    // Main thread, before the processor joins a running graph.
    virtual void prepare(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames) = 0;
    // Render thread: processes `frames` frames of `channels` planes in place.
    virtual void process(float* const* planes, std::uint32_t channels, std::uint32_t frames) = 0;
    // Any thread.
    virtual bool shouldBypass() const = 0;
    virtual void setShouldBypass(bool bypass) = 0;
    // Seconds the processor delays its audio. Main thread.
    virtual double latencySeconds() const = 0;
};

} // namespace engine
