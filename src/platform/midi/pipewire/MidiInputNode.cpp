#include "platform/midi/pipewire/MidiInputNode.h"

#include "platform/realtime/Section.h"

#include <cerrno>
#include <ctime>
#include <pipewire/filter.h>
#include <pipewire/pipewire.h>
#include <spa/control/control.h>
#include <spa/pod/iter.h>

namespace midi::pipewire {

namespace {

// Room for about a second of a busy controller between two turns of the loop.
constexpr std::size_t kRingBytes = std::size_t { 64 } * 1024;

std::uint64_t monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * SPA_NSEC_PER_SEC + std::uint64_t(now.tv_nsec);
}

// The host time of a control `offset` frames into the cycle `position` describes (the monotonic
// clock, as the graph's clock is).
std::uint64_t timeOf(const spa_io_position* position, std::uint32_t offset)
{
    if (!position || position->clock.rate.denom == 0)
        return monotonicNanoseconds();
    const auto& rate = position->clock.rate;
    return position->clock.nsec + std::uint64_t(offset) * SPA_NSEC_PER_SEC * rate.num / rate.denom;
}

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
    , m_ring(kRingBytes)
{
}

std::unique_ptr<MidiInputNode> MidiInputNode::create(
    pw_core* core, const std::string& name, bool destination, Deliver deliver, int* result)
{
    std::unique_ptr<MidiInputNode> node(new MidiInputNode(std::move(deliver)));
    pw_context* context = pw_core_get_context(core);
    node->m_loop = pw_context_get_main_loop(context);
    node->m_dataLoop = pw_data_loop_get_loop(pw_context_get_data_loop(context));
    node->m_wake = pw_loop_add_event(node->m_loop, Events::wake, node.get());
    if (!node->m_wake) {
        *result = errno ? -errno : -ENOMEM;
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
    m_parsers.reset(slot);
    m_ports[slot].store(port, std::memory_order_release);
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
    void* port = m_ports[std::size_t(slot)].exchange(nullptr, std::memory_order_acq_rel);
    if (!port)
        return;
    // A cycle still reading the port finishes before it goes; what it brought is delivered.
    pw_loop_invoke(m_dataLoop, noop, 0, nullptr, 0, true, nullptr);
    drain();
    m_parsers.reset(std::uint32_t(slot));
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
            any = readBuffer(buffer->buffer, position, slot) || any;
            pw_filter_queue_buffer(port, buffer);
        }
    }
    if (any)
        pw_loop_signal_event(m_loop, m_wake);
}

bool MidiInputNode::readBuffer(const spa_buffer* data, const spa_io_position* position, std::uint32_t slot)
{
    if (!data || data->n_datas == 0 || !data->datas[0].data || !data->datas[0].chunk)
        return false;
    const spa_data& first = data->datas[0];
    // Bounded by the buffer: a sequence that claims more than it holds is not read.
    auto* pod = static_cast<spa_pod*>(
        spa_pod_from_data(first.data, first.maxsize, first.chunk->offset, first.chunk->size));
    if (!pod || !spa_pod_is_sequence(pod))
        return false;
    bool any = false;
    spa_pod_control* control = nullptr;
    SPA_POD_SEQUENCE_FOREACH(reinterpret_cast<spa_pod_sequence*>(pod), control)
    {
        if (control->type != SPA_CONTROL_Midi || control->value.type != SPA_TYPE_Bytes)
            continue;
        any = m_ring.push(timeOf(position, control->offset),
                  std::span<const std::uint8_t>(
                      static_cast<const std::uint8_t*>(SPA_POD_BODY_CONST(&control->value)),
                      SPA_POD_BODY_SIZE(&control->value)),
                  slot)
            || any;
    }
    return any;
}

void MidiInputNode::drain()
{
    EventListBuilder list(Protocol::midi1);
    m_ring.drain(
        [&](std::uint64_t timeStamp, std::span<const std::uint8_t> bytes, bool afterGap, std::uint32_t slot) {
            if (afterGap) {
                // Half a message before the gap must not meet the rest of another after it.
                if (list.packetCount() > 0)
                    m_deliver(list.bytes());
                list = EventListBuilder(Protocol::midi1);
                m_parsers.resetAll();
            }
            m_parsers.read(list, slot, RawMidiEvent { timeStamp, bytes });
        });
    if (list.packetCount() > 0)
        m_deliver(list.bytes());
}

} // namespace midi::pipewire
