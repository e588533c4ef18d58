/*
 * Connects one audio stream to PipeWire and hands its samples to a StreamProcessor. connect turns
 * a request into properties, flags and a single float format, after which PipeWire calls back into
 * Events. In a cycle, process dequeues a buffer, works out the clock, lets the processor read or
 * fill the samples and queues the buffer again. What changes while the stream runs crosses threads
 * through atomics, and teardown clears m_streaming and then passes through the data thread before
 * it frees the stream.
 */
#include "platform/hal/pipewire/PipeWireStream.h"

#include "platform/hal/pipewire/TapRules.h"
#include "platform/realtime/Section.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/audio/type-info.h>

namespace hal::pipewire {

namespace {

// Any thread, the data thread included (the vDSO clock neither locks nor allocates).
std::uint64_t monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

} // namespace

// PipeWire links the listener into a list by its address, so the hook must stay in place until
// spa_hook_remove.
struct PipeWireStream::Hook {
    spa_hook hook {};
};

struct PipeWireStream::Events {
    // Data thread.
    static void process(void* data)
    {
        const realtime::Section section("stream process");
        auto* self = static_cast<PipeWireStream*>(data);
        // Read before any work, so that countIfLate can tell at the end whether the driver has
        // moved on meanwhile. Without a position the 0 is never compared.
        const spa_io_position* position = self->m_position.load(std::memory_order_acquire);
        const std::uint64_t cycle
            = position ? __atomic_load_n(&position->clock.position, __ATOMIC_RELAXED) : 0;
        // With no buffer to be had the cycle passes without the processor, and is not counted as
        // late.
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        spa_data& d = buffer->buffer->datas[0];
        const std::uint32_t stride = std::uint32_t(sizeof(float)) * self->m_channels;
        if (d.data && d.chunk && stride) {
            pw_time time {};
            pw_stream_get_time_n(self->m_stream, &time, sizeof time);
            StreamClock clock;
            // A stream the graph has not placed yet (no position) tells no time: the cycle runs now.
            clock.hostTimeNs = time.now > 0 ? std::uint64_t(time.now) : monotonicNanoseconds();
            // The delay comes in ticks of time.rate and is scaled to the stream's frames: 1024
            // ticks of 1/48000 at a stream rate of 44100 give 940. A negative delay leaves 0.
            if (time.rate.denom && time.delay > 0)
                clock.delayFrames = std::uint64_t(
                    double(time.delay) * time.rate.num * self->m_rate / double(time.rate.denom));
            // Comes after the stream's own time report, since it replaces hostTimeNs where the
            // graph's clock is known.
            self->placeOnGraph(clock);
            if (self->m_capture) {
                // Clamping the offset first keeps maxsize - offset from wrapping below zero, so
                // the samples read stay within the mapped buffer.
                const std::uint32_t offset = std::min(d.chunk->offset, d.maxsize);
                const std::uint32_t size = std::min(d.chunk->size, d.maxsize - offset);
                const std::uint32_t frames = size / stride;
                if (frames > 0)
                    self->m_processor.process(
                        reinterpret_cast<float*>(static_cast<std::uint8_t*>(d.data) + offset), frames,
                        self->m_channels, clock);
            } else {
                // The buffer's room is the upper limit and a request can only lower it: 8192 bytes
                // of stereo hold 1024 frames, a request for 256 yields 256, and a request of 0
                // fills all 1024.
                std::uint32_t frames = d.maxsize / stride;
                if (buffer->requested)
                    frames = std::uint32_t(std::min<std::uint64_t>(buffer->requested, frames));
                std::memset(d.data, 0, std::size_t(frames) * stride);
                self->m_processor.process(static_cast<float*>(d.data), frames, self->m_channels, clock);
                d.chunk->offset = 0;
                d.chunk->stride = std::int32_t(stride);
                d.chunk->size = frames * stride;
                buffer->size = frames;
            }
        }
        // Queued even when the data was unusable, since a buffer kept back would be lost to later
        // cycles.
        pw_stream_queue_buffer(self->m_stream, buffer);
        if (!self->m_capture)
            self->countIfLate(position, cycle);
    }

    // Whichever thread PipeWire moves the stream to another graph on.
    static void ioChanged(void* data, std::uint32_t id, void* area, std::uint32_t size)
    {
        auto* self = static_cast<PipeWireStream*>(data);
        // A null or too small area clears the pointer, so that later cycles count as having no
        // graph position instead of reading an area that is gone.
        if (id == SPA_IO_Position)
            self->m_position.store(
                area && size >= sizeof(spa_io_position) ? static_cast<const spa_io_position*>(area) : nullptr,
                std::memory_order_release);
    }

    // Loop thread.
    static void stateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* self = static_cast<PipeWireStream*>(data);
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            self->m_failed.store(true, std::memory_order_relaxed);
        const bool streaming = state == PW_STREAM_STATE_STREAMING;
        // The exchange tells whether the stream was streaming until now, so only that transition
        // waits. The flag falls before the wait: a later trigger sees false, and one already past
        // its check has finished when the wait returns.
        if (self->m_streaming.exchange(streaming, std::memory_order_acq_rel) && !streaming)
            self->waitForDataThread();
    }
};

namespace {

pw_stream_events streamEvents()
{
    pw_stream_events events {};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = PipeWireStream::Events::process;
    events.state_changed = PipeWireStream::Events::stateChanged;
    events.io_changed = PipeWireStream::Events::ioChanged;
    return events;
}

// The listener keeps a pointer to this table, so it needs static storage.
const pw_stream_events kStreamEvents = streamEvents();

// Does no work: waitForDataThread only needs something to have run on the data loop.
int noop(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void*)
{
    return 0;
}

// The position ids of the named channels; false when one is unknown or the count does not match.
bool positionsOf(const StreamRequest& request, spa_audio_info_raw& info)
{
    // The limit on the count also keeps the loop within info.position. An empty list with two
    // channels fails here, which leaves the stream unpositioned.
    if (request.positions.size() != request.channels || request.channels > SPA_AUDIO_MAX_CHANNELS)
        return false;
    for (std::uint32_t i = 0; i < request.channels; ++i) {
        const std::uint32_t id
            = spa_debug_type_find_type_short(spa_type_audio_channel, request.positions[i].c_str());
        if (id == SPA_ID_INVALID || id == SPA_AUDIO_CHANNEL_UNKNOWN)
            return false;
        info.position[i] = id;
    }
    return true;
}

} // namespace

PipeWireStream::PipeWireStream(pw_loop* dataLoop, const StreamRequest& request, StreamProcessor& processor)
    : m_dataLoop(dataLoop)
    , m_processor(processor)
    , m_capture(request.capture)
    , m_channels(request.channels)
    , m_rate(request.rate)
    , m_hook(std::make_unique<Hook>())
{
}

std::unique_ptr<PipeWireStream> PipeWireStream::connect(pw_core* core, pw_loop* dataLoop,
    const StreamRequest& request, StreamProcessor& processor, std::string* error)
{
    // Returning null also destroys a stream already made, as `self` goes out of scope. The reason
    // is built before that, so the clean-up cannot change errno first.
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (request.channels == 0 || request.channels > SPA_AUDIO_MAX_CHANNELS || request.rate <= 0)
        return fail("unsupported stream format");
    // pw_stream_new takes ownership of these properties, so nothing here frees them.
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
        request.capture ? "Capture" : "Playback", PW_KEY_MEDIA_ROLE, "Production", nullptr);
    if (request.removedWithTarget)
        pw_properties_set(props, PW_KEY_NODE_DONT_RECONNECT, "true");
    pw_properties_set(props, PW_KEY_NODE_NAME, request.nodeName.c_str());
    pw_properties_set(props, PW_KEY_MEDIA_NAME, request.mediaName.c_str());
    // A tap reader gets no target and no autoconnect, here and in the flags below; the two places
    // must agree.
    if (!request.tapReader.empty()) {
        pw_properties_set(props, kTapReaderKey, request.tapReader.c_str());
        pw_properties_set(props, PW_KEY_NODE_AUTOCONNECT, "false");
        pw_properties_set(props, PW_KEY_NODE_ALWAYS_PROCESS, "true");
    } else {
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, request.target.c_str());
    }
    if (request.monitor)
        pw_properties_set(props, PW_KEY_STREAM_CAPTURE_SINK, "true");
    if (!request.group.empty())
        pw_properties_set(props, PW_KEY_NODE_GROUP, request.group.c_str());
    // Written as a fraction of a second, such as 256/48000.
    if (request.latencyFrames)
        pw_properties_setf(
            props, PW_KEY_NODE_LATENCY, "%u/%u", request.latencyFrames, unsigned(request.rate));

    // From here the destructor cleans up on each return; it does nothing while m_stream is null.
    std::unique_ptr<PipeWireStream> self(new PipeWireStream(dataLoop, request, processor));
    self->m_stream = pw_stream_new(core, request.nodeName.c_str(), props);
    if (!self->m_stream)
        return fail(std::string("pw_stream_new: ") + std::strerror(errno));
    pw_stream_add_listener(self->m_stream, &self->m_hook->hook, &kStreamEvents, self.get());

    spa_audio_info_raw info {};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = std::uint32_t(request.rate);
    info.channels = request.channels;
    // The flag makes PipeWire disregard the positions, which may be partly filled when a later
    // name was unknown.
    if (!positionsOf(request, info))
        info.flags |= SPA_AUDIO_FLAG_UNPOSITIONED;
    std::uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    // Only one format is offered, so process can rely on interleaved floats with m_channels
    // channels at m_rate.
    const spa_pod* params[1] = { spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info) };
    // MAP_BUFFERS gives process a pointer in d.data; RT_PROCESS has it called on the data thread
    // rather than the loop thread.
    auto flags = pw_stream_flags(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (request.tapReader.empty())
        flags = pw_stream_flags(flags | PW_STREAM_FLAG_AUTOCONNECT);
    if (request.removedWithTarget)
        flags = pw_stream_flags(flags | PW_STREAM_FLAG_DONT_RECONNECT);
    if (request.triggered)
        flags = pw_stream_flags(flags | PW_STREAM_FLAG_TRIGGER);
    const int result = pw_stream_connect(self->m_stream,
        request.capture ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1);
    if (result < 0)
        return fail(std::string("pw_stream_connect: ") + std::strerror(-result));
    return self;
}

void PipeWireStream::placeOnGraph(StreamClock& clock) const noexcept
{
    // On return here the clock keeps the time set by process, and driver stays 0, which marks
    // position as not valid.
    const spa_io_position* position = m_position.load(std::memory_order_acquire);
    if (!position || position->clock.id == SPA_ID_INVALID || position->clock.rate.denom == 0)
        return;
    const std::uint64_t ticks = position->clock.position;
    // A rate of 1/48000 gives 48000 ticks a second. With a stream at 44100, tick 96000 then
    // becomes frame 88200; equal rates skip the floating-point step and stay exact.
    const std::uint32_t clockRate = position->clock.rate.denom / std::max(position->clock.rate.num, 1u);
    clock.position = clockRate == std::uint32_t(m_rate)
        ? ticks
        : std::uint64_t(double(ticks) * m_rate / double(clockRate));
    clock.driver = position->clock.id;
    // The cycle's start on the driver's clock, alike for every stream of the cycle (a stream's own
    // time report is taken when it runs).
    if (position->clock.nsec > 0)
        clock.hostTimeNs = position->clock.nsec;
}

void PipeWireStream::countIfLate(const spa_io_position* position, std::uint64_t cycle) noexcept
{
    // The driver moves the graph's position on when it begins a cycle, after it found the last one
    // unfinished: a stream still running then was not heard in its cycle.
    if (position && position == m_position.load(std::memory_order_acquire)
        && __atomic_load_n(&position->clock.position, __ATOMIC_RELAXED) != cycle)
        m_lateCycles.fetch_add(1, std::memory_order_relaxed);
}

void PipeWireStream::trigger() noexcept
{
    if (m_streaming.load(std::memory_order_acquire))
        pw_stream_trigger_process(m_stream);
}

std::uint32_t PipeWireStream::nodeID() const
{
    const std::uint32_t id = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
    return id == SPA_ID_INVALID ? 0 : id;
}

void PipeWireStream::waitForDataThread() const
{
    // The blocking invoke returns once noop has run on the data loop, which is after whatever
    // callback was running there.
    pw_loop_invoke(m_dataLoop, noop, 0, nullptr, 0, true, nullptr);
}

PipeWireStream::~PipeWireStream()
{
    if (!m_stream)
        return;
    // Cleared first, so no new trigger starts. A state change raised by the disconnect then finds
    // it false already and does not wait a second time.
    m_streaming.store(false, std::memory_order_release);
    pw_stream_disconnect(m_stream);
    // A cycle already running on the data thread finishes before the processor may go.
    waitForDataThread();
    // Removed while the stream still exists, so that destroying it calls nothing back into this
    // half-destroyed object.
    spa_hook_remove(&m_hook->hook);
    pw_stream_destroy(m_stream);
}

} // namespace hal::pipewire
