#pragma once

#include "audio/LatencyBreakdown.h"
#include "core/Error.h"
#include "platform/engine/AudioFormat.h"
#include "platform/engine/Engine.h"

#include <cstdint>
#include <memory>

namespace engine {
class PCMBuffer;
class SourceNode;
} // namespace engine

namespace olbrix {

class AudioRingBuffer;
class ProbeRenderContext;

// The test bench's audio engine: plays one ring through a gate to the system default output.
// Producers (a tone or a process tap) write into `ring()` from their own threads; the render
// callback is the ring's only reader. Every operation is main-thread only.
class ProbeEngine final {
public:
    // The bench's own failures of offline rendering, in the domain "OlbrixAudio.ProbeEngine".
    class EngineError : public Error {
    public:
        explicit EngineError(std::int64_t code);
        std::int64_t code() const { return m_code; }
        static constexpr const char* kDomain = "OlbrixAudio.ProbeEngine";

    private:
        std::int64_t m_code;
    };

    // The bench passes 48000, 2, 16384, 4096 and 8. Broken limits (channels beyond 32 bits or the
    // format's, a ramp that is not finite, a scratch block that does not fit) stop the process.
    ProbeEngine(double sampleRate, std::int64_t channelCount, std::int64_t ringCapacityFrames,
        std::int64_t maxRenderFrames, double rampMilliseconds);
    ~ProbeEngine();

    ProbeEngine(const ProbeEngine&) = delete;
    ProbeEngine& operator=(const ProbeEngine&) = delete;

    // Starts real-time playback to the default output; throws the platform engine's
    // engine::EngineError. Nothing when already running.
    void startLive();
    void stop();
    // Empties the ring without becoming a second reader beside the render callback: while running
    // live, the render side drops what the ring holds at the start of its next cycle.
    void discardRing();
    // Ramps the output to 1 (engaged) or 0 over the ramp length.
    void setGate(bool engaged);
    float consumePeak();
    std::uint64_t underrunCount() const;
    std::int64_t ringFillFrames() const;
    double outputPresentationLatency() const;
    LatencyBreakdown currentLatency() const;

    // Offline manual rendering (not used by the application). startOffline throws the platform
    // engine's error; renderOffline (only while running offline) throws that or EngineError.
    void startOffline(std::uint32_t maximumFrames);
    std::unique_ptr<engine::PCMBuffer> renderOffline(std::uint32_t frames);

    const std::shared_ptr<AudioRingBuffer>& ring() const { return m_ring; }
    const engine::AudioFormat& format() const { return m_format; }
    double sampleRate() const { return m_sampleRate; }
    std::int64_t channelCount() const { return m_channelCount; }
    bool isRunning() const { return m_isRunning; }
    bool isOffline() const { return m_isOffline; }

    // The platform engine, for inspection (its nodes, its output).
    const engine::Engine& platformEngine() const { return m_engine; }

private:
    void commonStart();

    const double m_sampleRate;
    const std::int64_t m_channelCount;
    const engine::AudioFormat m_format;
    const std::shared_ptr<AudioRingBuffer> m_ring;
    engine::Engine m_engine;
    const std::shared_ptr<ProbeRenderContext> m_context;
    std::shared_ptr<engine::SourceNode> m_sourceNode;
    bool m_isRunning = false;
    bool m_isOffline = false;
};

} // namespace olbrix
