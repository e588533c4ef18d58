/*
 * Receives MIDI through a PipeWire filter and hands it to a callback as event lists. On the
 * real-time thread, process takes the queued buffers of each live port, has the reader copy their
 * events into a ring and signals an event source; on the loop thread that event runs drain, which
 * parses the ring and calls the callback. The two threads share the slot table and its upper bound
 * through atomics. Ports can come and go while the filter runs, so a removal waits for the data
 * loop before the port is freed.
 */
#include "platform/midi/pipewire/MidiInputNode.h"

#include "platform/realtime/Section.h"

#include <cerrno>
#include <pipewire/filter.h>
#include <pipewire/pipewire.h>

namespace midi::pipewire {

namespace {

// Room for about a second of a busy controller between two turns of the loop.
constexpr std::size_t kRingBytes = std::size_t { 64 } * 1024;

// Empty on purpose: removePort runs it through a blocking invoke, and the wait for its turn on the
// data loop is all that is wanted.
int noop(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void*)
{
    return 0;
}

} // namespace

struct MidiInputNode::Hook {
    spa_hook listener {};
};

struct MidiInputNode::Events {
    static void process(void* data, spa_io_position* position)
    {
        static_cast<MidiInputNode*>(data)->process(position);
    }
    static void wake(void* data, std::uint64_t) { static_cast<MidiInputNode*>(data)->drain(); }
};

namespace {
const pw_filter_events kFilterEvents = [] {
    pw_filter_events events {};
    events.version = PW_VERSION_FILTER_EVENTS;
    events.process = MidiInputNode::Events::process;
    return events;
}();
} // namespace

MidiInputNode::MidiInputNode(Deliver deliver)
    : m_deliver(std::move(deliver))
    , m_hook(std::make_unique<Hook>())
    , m_reader(kRingBytes)
{
}

std::unique_ptr<MidiInputNode> MidiInputNode::create(
    pw_core* core, const std::string& name, bool destination, Deliver deliver, int* result)
{
    std::unique_ptr<MidiInputNode> node(new MidiInputNode(std::move(deliver)));
    pw_context* context = pw_core_get_context(core);
    node->m_loop = pw_context_get_main_loop(context);
    node->m_dataLoop = pw_data_loop_get_loop(pw_context_get_data_loop(context));
    // Made before the filter, because process signals it and may run as soon as the filter is
    // connected.
    node->m_wake = pw_loop_add_event(node->m_loop, Events::wake, node.get());
    if (!node->m_wake) {
        *result = errno ? -errno : -ENOMEM;
        // The destructor tests each handle, so returning here also cleans up a half-made node.
        return nullptr;
    }
    auto* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Midi", PW_KEY_MEDIA_CATEGORY, "Capture",
        PW_KEY_MEDIA_ROLE, "DSP", PW_KEY_MEDIA_CLASS, "Midi/Sink", PW_KEY_NODE_NAME, name.c_str(),
        PW_KEY_NODE_DESCRIPTION, name.c_str(), nullptr);
    node->m_filter = pw_filter_new(core, name.c_str(), props);
    if (!node->m_filter) {
        *result = errno ? -errno : -ENOMEM;
        return nullptr;
    }
    pw_filter_add_listener(node->m_filter, &node->m_hook->listener, &kFilterEvents, node.get());
    if (destination) {
        if (const int added = node->addPortAt(0, kDestinationPort); added < 0) {
            *result = added;
            return nullptr;
        }
    }
    if (const int connected = pw_filter_connect(node->m_filter, PW_FILTER_FLAG_RT_PROCESS, nullptr, 0);
        connected < 0) {
        *result = connected;
        return nullptr;
    }
    *result = 0;
    return node;
}

MidiInputNode::~MidiInputNode()
{
    // The real-time thread is done with the node once the filter is gone.
    if (m_filter)
        pw_filter_destroy(m_filter);
    // After the filter, since process may signal this source for as long as the filter exists.
    if (m_wake)
        pw_loop_destroy_source(m_loop, m_wake);
}

std::uint32_t MidiInputNode::nodeID() const
{
    return pw_filter_get_node_id(m_filter);
}

int MidiInputNode::addPortAt(std::uint32_t slot, const std::string& portName)
{
    void* port = pw_filter_add_port(m_filter, PW_DIRECTION_INPUT, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0,
        pw_properties_new(PW_KEY_FORMAT_DSP, "8 bit raw midi", PW_KEY_PORT_NAME, portName.c_str(), nullptr),
        nullptr, 0);
    if (!port)
        return errno ? -errno : -ENOMEM;
    // The slot's old parser state is cleared before the store below lets process see the port.
    m_reader.reset(slot);
    m_ports[slot].store(port, std::memory_order_release);
    // The bound only grows: filling slot 2 raises it to 3, and removing that port leaves a null
    // that process skips.
    if (slot >= m_used.load(std::memory_order_relaxed))
        m_used.store(slot + 1, std::memory_order_release);
    return int(slot);
}

int MidiInputNode::addPort(const std::string& portName)
{
    for (std::uint32_t slot = 0; slot < kMaxPorts; ++slot) {
        if (!m_ports[slot].load(std::memory_order_relaxed))
            return addPortAt(slot, portName);
    }
    return -ENOSPC;
}

void MidiInputNode::removePort(int slot)
{
    if (slot < 0 || std::uint32_t(slot) >= kMaxPorts)
        return;
    // Emptying the slot first keeps later cycles off the port; only one already under way can
    // still hold the pointer.
    void* port = m_ports[std::size_t(slot)].exchange(nullptr, std::memory_order_acq_rel);
    if (!port)
        return;
    // A cycle still reading the port finishes before it goes; what it brought is delivered.
    pw_loop_invoke(m_dataLoop, noop, 0, nullptr, 0, true, nullptr);
    // Before the reset: events still in the ring carry this slot number and would otherwise be
    // parsed as the slot's next source.
    drain();
    m_reader.reset(std::uint32_t(slot));
    pw_filter_remove_port(port);
}

void MidiInputNode::process(const spa_io_position* position)
{
    const realtime::Section section("MIDI input process");
    bool any = false;
    const std::uint32_t used = m_used.load(std::memory_order_acquire);
    for (std::uint32_t slot = 0; slot < used; ++slot) {
        void* port = m_ports[slot].load(std::memory_order_acquire);
        if (!port)
            continue;
        while (auto* buffer = pw_filter_dequeue_buffer(port)) {
            // The read stands left of the ||, so it runs for every buffer even when an earlier one
            // already set the flag.
            any = m_reader.read(buffer->buffer, position, slot) || any;
            pw_filter_queue_buffer(port, buffer);
        }
    }
    // One signal per cycle is enough, as a drain takes whatever the ring holds.
    if (any)
        pw_loop_signal_event(m_loop, m_wake);
}

void MidiInputNode::drain()
{
    m_reader.drain(m_deliver);
}

} // namespace midi::pipewire
