#pragma once

#include "audio/AudioRingBuffer.h"
#include "audio/RingRateMatcher.h"
#include "platform/engine/AudioFormat.h"
#include "platform/engine/EffectNode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/PCMBuffer.h"
#include "platform/engine/SourceNode.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace olbrix {

// Plays one destination of the mix: one source node per input, each draining its own ring at the
// input's gain, into a source mixer, through the insert units in chain order, into the engine's
// main mixer and out to the destination's device (or private aggregate). The routing engine owns
// one per destination; the insert units belong to the caller.
//
// Every method is main-thread only; the inputs' render callbacks run on the output device's
// render thread and touch only their own drain context.
class MasterChainEngine {
public:
    static inline const QString errorDomain = QStringLiteral("OlbrixAudio.MasterChainEngine");
    static constexpr const char* mainInputID = "main";
    using Unit = std::shared_ptr<engine::EffectNode>;

    // How an input reads its ring. `direct`: up to one cycle's frames as they are, for a ring
    // written on the output's own clock. `rateMatched`: through a `RingRateMatcher`, for a ring
    // written on another clock (every edge of the mix); its delay is part of the latency.
    enum class RingReading { direct, rateMatched };

    // The rate and channel count must make a standard format, the ring capacity a power of two
    // and the render limit at least 1 (the process stops otherwise: a caller's error).
    MasterChainEngine(double sampleRate, std::int64_t channelCount, std::int64_t ringCapacityFrames,
        std::int64_t maxRenderFrames, bool includeDefaultInput, RingReading reading = RingReading::direct);
    ~MasterChainEngine();
    MasterChainEngine(const MasterChainEngine&) = delete;
    MasterChainEngine& operator=(const MasterChainEngine&) = delete;

    // Adds a named input, or returns the ring of the existing one (its gain left alone).
    std::shared_ptr<AudioRingBuffer> addInput(const std::string& id, float gain);
    // "main" is never removed.
    void removeInput(const std::string& id);
    void setGain(const std::string& id, float gain);
    // 0 when no input has the id.
    float gain(const std::string& id) const;
    std::vector<std::string> inputIDs() const;
    // The ring of the input "main"; none on an engine built without the default input.
    std::shared_ptr<AudioRingBuffer> ring() const;

    const engine::AudioFormat& format() const { return m_format; }
    bool isRunning() const { return m_running; }
    bool isOffline() const { return m_offline; }

    // Selects the device (when given), builds the graph and starts it live. Throws DomainError
    // "Could not select output device (status)." or the platform engine's own error.
    void start(std::optional<std::uint32_t> outputDeviceID);
    void stop();

    // Replaces the insert units (compared by identity), spliced in place while running.
    void setUnits(const std::vector<Unit>& units);
    const std::vector<Unit>& units() const { return m_chainUnits; }
    void setBypass(const Unit& unit, bool bypass);

    // Cycles of any input that found its ring empty, and output cycles the server could not run.
    std::uint64_t underrunCount() const;
    // Output cycles the server could not run (part of the underruns).
    std::uint64_t lostOutputCycles() const;
    // Output cycles heard in this run: those the server ran, less those it lost or that went
    // unheard at one of the outputs. Standing still while running, the output plays nothing.
    std::uint64_t heardOutputCycles() const;
    // Frames of silence padded into cycles whose ring held too little, over every input.
    std::uint64_t shortReadFrameCount() const;
    // Zeroes both counts.
    void resetUnderrunCount();
    // From a frame entering an input's ring to its being heard, in seconds: the rate-matched
    // rings' delay (the largest target of those playing), the non-bypassed inserts' latency and the output's
    // presentation latency.
    double totalLatencySeconds() const;
    // The rate-matched rings' delay alone, in seconds (0 for an engine that reads directly).
    double ringLatencySeconds() const;
    // Rate-matched inputs' loop state, by input id (tests and diagnostics).
    const RingRateMatcher* matcher(const std::string& id) const;

    // Offline manual rendering of the same graph (tests and tools). The renders stand for an
    // output on `clockDomain` (0: a clock no producer shares).
    void startOffline(std::uint32_t maximumFrames, std::uint32_t clockDomain = 0);
    std::unique_ptr<engine::PCMBuffer> renderOffline(std::uint32_t frames);
    // The same into a buffer the caller keeps (the engine's format, room for `frames`): no
    // allocation per cycle.
    void renderOffline(std::uint32_t frames, engine::PCMBuffer& into);

    // The platform engine itself, for tests that inspect the graph.
    const engine::Engine& platformEngine() const { return m_engine; }

private:
    // Render-side state of one input: its ring, a scratch block sized by the render limit, its
    // underrun and short-read counters, and, when rate-matched, its matcher. Shared by the input
    // and its node's render callback.
    struct DrainContext {
        DrainContext(std::shared_ptr<AudioRingBuffer> ring, std::int64_t frames);
        std::shared_ptr<AudioRingBuffer> ring;
        std::vector<float> scratch;
        std::int64_t scratchFrames;
        std::int64_t channels;
        std::atomic<std::uint64_t> underruns { 0 };
        std::atomic<std::uint64_t> shortReadFrames { 0 };
        std::unique_ptr<RingRateMatcher> matcher;
    };

    struct Input {
        std::string id;
        std::shared_ptr<AudioRingBuffer> ring;
        std::shared_ptr<DrainContext> context;
        std::shared_ptr<engine::SourceNode> node;
        float gain;
    };

    Input makeInput(const std::string& id, float gain) const;
    // Frames one output cycle takes at the graph's rate, from the current device.
    std::int64_t outputCycleFrames() const;
    // The current device's clock (0: not known).
    std::uint32_t outputClockDomain() const;
    void restartMatchers(std::int64_t cycleFrames, std::uint32_t clockDomain);
    std::shared_ptr<engine::SourceNode> makeSourceNode(const std::shared_ptr<DrainContext>& context) const;
    void attachGraph();
    void rewire();
    void setOutputDevice(std::uint32_t deviceID);
    Input* find(const std::string& id);
    const Input* find(const std::string& id) const;

    engine::AudioFormat m_format;
    engine::Engine m_engine;
    std::shared_ptr<engine::MixerNode> m_sourceMixer;
    std::vector<Input> m_inputs;
    std::vector<Unit> m_chainUnits;
    std::int64_t m_channelCount;
    std::int64_t m_ringCapacityFrames;
    std::int64_t m_maxRenderFrames;
    RingReading m_reading;
    std::int64_t m_cycleFrames;
    std::uint32_t m_clockDomain = 0;
    // Added to the output's count of lost cycles: earlier runs' counts, less those reset.
    std::int64_t m_lostCyclesOffset = 0;
    bool m_running = false;
    bool m_offline = false;
};

} // namespace olbrix
