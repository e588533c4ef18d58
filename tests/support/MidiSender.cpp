/*
 * Publishes a PipeWire filter node with one MIDI output port and feeds it from a queue. send
 * appends to the queue under a mutex, and the process callback drains it into one control sequence
 * per cycle. The constructor builds loop, context, core, filter and port in that order, each
 * needing the one before, and the destructor takes them down in reverse.
 */
#include "support/MidiSender.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <pipewire/filter.h>
#include <pipewire/pipewire.h>
#include <spa/control/control.h>
#include <spa/pod/builder.h>

namespace olbrix::test {

struct MidiSender::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_filter* filter = nullptr;
    void* port = nullptr;
    // PipeWire links this hook into its own list and keeps its address, so it must stay put until
    // the filter is destroyed; the heap-allocated Impl ensures that.
    spa_hook listener {};
    bool ready = false;
    std::mutex mutex;
    std::deque<std::vector<std::uint8_t>> pending;
    std::atomic<std::size_t> sent { 0 };

    // Loop thread (not real-time), once per cycle.
    static void process(void* data, spa_io_position*)
    {
        auto* self = static_cast<Impl*>(data);
        auto* buffer = pw_filter_dequeue_buffer(self->port);
        // Without a buffer the queue is left untouched, so its events wait for a later cycle.
        if (!buffer)
            return;
        spa_data& out = buffer->buffer->datas[0];
        spa_pod_builder builder {};
        spa_pod_builder_init(&builder, out.data, out.maxsize);
        spa_pod_frame frame {};
        // The sequence is opened even when nothing is pending, so an idle cycle sends an empty
        // sequence and not old buffer content.
        spa_pod_builder_push_sequence(&builder, &frame, 0);
        std::size_t count = 0;
        {
            std::lock_guard lock(self->mutex);
            while (!self->pending.empty()) {
                const auto& bytes = self->pending.front();
                // Offset 0 puts every event at the start of the cycle; events drained together
                // keep only their queue order, not the time between their send calls.
                spa_pod_builder_control(&builder, 0, SPA_CONTROL_Midi);
                spa_pod_builder_bytes(&builder, bytes.data(), bytes.size());
                // The bytes reference dies here, so the builder must have copied the data first.
                self->pending.pop_front();
                ++count;
            }
        }
        spa_pod_builder_pop(&builder, &frame);
        out.chunk->offset = 0;
        out.chunk->size = builder.state.offset;
        out.chunk->stride = 1;
        pw_filter_queue_buffer(self->port, buffer);
        // Added only after the buffer is queued, so sent() does not run ahead of the hand-over.
        self->sent += count;
    }
};

namespace {
// The listener keeps a pointer to this table, hence its static lifetime.
const pw_filter_events kEvents = [] {
    pw_filter_events events {};
    events.version = PW_VERSION_FILTER_EVENTS;
    events.process = MidiSender::Impl::process;
    return events;
}();
} // namespace

MidiSender::MidiSender(const std::string& name)
    : m_impl(std::make_unique<Impl>())
{
    pw_init(nullptr, nullptr);
    auto& s = *m_impl;
    s.loop = pw_thread_loop_new(("sender " + name).c_str(), nullptr);
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
    pw_thread_loop_start(s.loop);
    // The loop thread is already running, so the setup below must hold its lock.
    pw_thread_loop_lock(s.loop);
    s.core = pw_context_connect(s.context, nullptr, 0);
    if (s.core) {
        s.filter = pw_filter_new(s.core, name.c_str(),
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Midi", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
                "DSP", PW_KEY_MEDIA_CLASS, "Midi/Source", PW_KEY_NODE_NAME, name.c_str(), nullptr));
        pw_filter_add_listener(s.filter, &s.listener, &kEvents, &s);
        s.port = pw_filter_add_port(s.filter, PW_DIRECTION_OUTPUT, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0,
            pw_properties_new(PW_KEY_FORMAT_DSP, "8 bit raw midi", PW_KEY_PORT_NAME, "output", nullptr),
            nullptr, 0);
        s.ready = s.port && pw_filter_connect(s.filter, PW_FILTER_FLAG_RT_PROCESS, nullptr, 0) >= 0;
    }
    pw_thread_loop_unlock(s.loop);
}

MidiSender::~MidiSender()
{
    auto& s = *m_impl;
    pw_thread_loop_lock(s.loop);
    if (s.filter)
        pw_filter_destroy(s.filter);
    if (s.core)
        pw_core_disconnect(s.core);
    // Stopping joins the loop thread, which needs this lock to finish, so it is released first.
    pw_thread_loop_unlock(s.loop);
    pw_thread_loop_stop(s.loop);
    pw_context_destroy(s.context);
    pw_thread_loop_destroy(s.loop);
}

bool MidiSender::ready() const
{
    return m_impl->ready;
}

void MidiSender::send(std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->pending.push_back(std::move(bytes));
}

std::size_t MidiSender::sent() const
{
    return m_impl->sent;
}

} // namespace olbrix::test
