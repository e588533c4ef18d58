#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pw_core;
struct pw_loop;
struct pw_stream;
struct spa_io_position;

namespace hal::pipewire {

/// Where a stream's cycle stands: the monotonic time of the graph cycle, how long what is written
/// now takes to be heard, and the cycle's place on its graph's clock, which every stream the same
/// driver runs sees alike within a cycle.
struct StreamClock {
    std::uint64_t hostTimeNs = 0;
    std::uint64_t delayFrames = 0;
    /// The first frame of the cycle on the driver's clock, in the stream's frames; valid when
    /// `driver` is not 0.
    std::uint64_t position = 0;
    /// The node id of the graph's driver; 0 when the stream does not know its graph's position.
    std::uint32_t driver = 0;
};

/// What a stream hands its audio to. `process` runs on PipeWire's data thread: it must not allocate,
/// lock, log or wait for another thread.
class StreamProcessor {
public:
    virtual ~StreamProcessor() = default;
    /// Interleaved float samples: zeroed and to be filled for playback, to be read for capture.
    virtual void process(
        float* samples, std::uint32_t frames, std::uint32_t channels, const StreamClock& clock) noexcept = 0;
};

/// How to make a stream: playback into a sink, capture from a source, or capture of what a sink plays.
struct StreamRequest {
    std::string nodeName;
    std::string mediaName;
    /// The node (by name) to link to; the stream never moves elsewhere.
    std::string target;
    /// Whether the session manager removes the stream when its target goes (else it may link it
    /// to another node until the stream's owner drops it).
    bool removedWithTarget = true;
    bool capture = false;
    /// Capture what the target sink plays (its monitor).
    bool monitor = false;
    /// A capture stream the tap with this private sink links to the streams it takes (see
    /// TapRouting), in place of a target: it connects to nothing itself, and runs every cycle of its
    /// group's driver, linked or not.
    std::string tapReader;
    std::uint32_t channels = 2;
    /// Channel names (FL, FR, MONO, ...) in order; unknown or missing ones leave the stream unpositioned.
    std::vector<std::string> positions;
    double rate = 48000;
    /// The cycle the stream asks for; 0 leaves it to the graph.
    std::uint32_t latencyFrames = 0;
    /// Streams of one group run in one graph, on one driver (empty: none).
    std::string group;
    /// Runs only when `trigger` asks (a playback stream another stream's cycle feeds), after it.
    bool triggered = false;
};

/// One pw_stream with a processor called on the data thread (RT_PROCESS). Made and destroyed with the
/// PipeWire loop locked, never on the data thread.
class PipeWireStream {
public:
    /// None, with the reason in `error`, when PipeWire refuses the stream. The processor must outlive
    /// the stream.
    static std::unique_ptr<PipeWireStream> connect(pw_core* core, pw_loop* dataLoop,
        const StreamRequest& request, StreamProcessor& processor, std::string* error);
    /// Disconnects; once it returns the processor is not called again.
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    /// Any thread: the stream failed or lost its target.
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }
    /// Data thread: the cycles this playback stream finished after the graph's driver had begun the
    /// next one, so that its sink played without them (the driver counts them as its xruns).
    std::uint64_t lateCycles() const noexcept { return m_lateCycles.load(std::memory_order_relaxed); }
    /// Data thread, a triggered stream: runs its cycle now, within the graph's current cycle. Does
    /// nothing while the stream is not streaming: PipeWire 0.3.65 runs the stream's converter
    /// right away, and one whose ports are still being set up (just connected, or moved to another
    /// driver) writes through a null buffer.
    void trigger() noexcept;
    /// Control side, the loop locked: the stream's node in the daemon's graph (0: not yet there).
    std::uint32_t nodeID() const;

    struct Events;

private:
    PipeWireStream(pw_loop* dataLoop, const StreamRequest& request, StreamProcessor& processor);
    // Data thread.
    void placeOnGraph(StreamClock& clock) const noexcept;
    void countIfLate(const spa_io_position* position, std::uint64_t cycle) noexcept;
    // Control side: returns once no cycle or trigger runs on the data thread.
    void waitForDataThread() const;

    pw_loop* m_dataLoop = nullptr;
    pw_stream* m_stream = nullptr;
    StreamProcessor& m_processor;
    bool m_capture = false;
    std::uint32_t m_channels = 0;
    double m_rate = 48000;
    std::atomic<bool> m_failed { false };
    std::atomic<std::uint64_t> m_lateCycles { 0 };
    /// Set once the stream streams; cleared (and no trigger left running) when it stops.
    std::atomic<bool> m_streaming { false };
    /// The graph's position, shared with the driver; set while the stream is in a graph.
    std::atomic<const spa_io_position*> m_position { nullptr };
    struct Hook;
    std::unique_ptr<Hook> m_hook;
};

} // namespace hal::pipewire
