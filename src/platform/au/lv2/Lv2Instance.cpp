/*
 * Instantiates a plug-in through lilv, owns the buffers behind its control, atom and cv ports, and
 * runs it with its worker. make() leaves the audio ports unconnected, and the caller supplies them
 * through connect(). For a block, resetAtoms() has to come before takeMessages(), which appends to
 * the emptied inputs; run() follows, and giveMessages() then reads what the plug-in wrote.
 * Activation and deactivation hold the worker's exclusive lock, while creating and freeing the
 * instance hold the world's mutex.
 */
#include "platform/au/lv2/Lv2Instance.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2HostFeatures.h"
#include "platform/au/lv2/Lv2LibraryFailures.h"
#include "platform/au/lv2/Lv2LibraryHold.h"
#include "platform/au/lv2/Lv2MessageRing.h"
#include "platform/au/lv2/Lv2UridMap.h"
#include "platform/au/lv2/Lv2Worker.h"
#include "platform/au/lv2/Lv2World.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <string>

namespace au::lv2 {

namespace {

// Why lilv made no instance: a binary that does not open says so itself (and is remembered for
// the run); otherwise the plug-in refused. Off the render thread.
std::string refusalReason(const PluginFacts& facts, double sampleRate)
{
    // The failed instantiation gives no reason, so the binary is opened here: if that works, the
    // plug-in itself refused, perhaps only at this rate, and nothing is remembered against the
    // library.
    if (void* library = dlopen(facts.libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        dlclose(library);
        return "the plug-in did not start at " + std::to_string(std::lround(sampleRate)) + " Hz";
    }
    const char* error = dlerror();
    std::string reason = std::string("its binary could not be opened")
        + (error ? std::string(" (") + error + ")" : std::string());
    LibraryFailures::shared().remember(facts.libraryPath, reason);
    return reason;
}

} // namespace

std::uint32_t sequenceSize(const PluginFacts& facts)
{
    // One size serves all atom ports: the default, or the largest minimum that a port states if
    // that is more.
    std::uint32_t size = kDefaultSequenceSize;
    for (const auto& port : facts.ports) {
        if (port.kind == PortKind::atom)
            size = std::max(size, port.minimumSize);
    }
    return size;
}

Instance::Instance(std::shared_ptr<World> world, std::unique_ptr<Worker> worker, const HostFeatures& features)
    : m_world(std::move(world))
    , m_worker(std::move(worker))
{
    for (const LV2_Feature* const* feature = features.features(); *feature; ++feature)
        m_features.push_back(*feature);
    // The worker has to exist before the plug-in does, because its feature goes into the list
    // given at instantiation.
    m_features.push_back(m_worker->feature());
    m_features.push_back(nullptr);
}

std::unique_ptr<Instance> Instance::make(const std::shared_ptr<World>& world, const LilvPlugin* plugin,
    const PluginFacts& facts, const HostFeatures& features)
{
    if (auto known = LibraryFailures::shared().reason(facts.libraryPath))
        throw Error(kErrorInstanceRefused, std::move(*known));
    std::unique_ptr<Instance> instance(new Instance(world, std::make_unique<Worker>(), features));
    LilvInstance* made = nullptr;
    {
        std::lock_guard lock(world->mutex());
        made = lilv_plugin_instantiate(plugin, features.sampleRate(), instance->m_features.data());
        // When this throws, the half-built object has no m_instance yet, and its destructor
        // returns early.
        if (!made)
            throw Error(kErrorInstanceRefused, refusalReason(facts, features.sampleRate()));
    }
    // From here the destructor frees the plug-in if a later step throws.
    instance->m_instance = made;
    keepLoaded(facts.libraryPath);
    // The handle and interface can be had only now; the interface is null for a plug-in without
    // the worker extension.
    instance->m_worker->start(lilv_instance_get_handle(made),
        static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(made, LV2_WORKER__interface)));
    instance->m_sequenceType = UridMap::shared().map(LV2_ATOM__Sequence);
    instance->m_chunkType = UridMap::shared().map(LV2_ATOM__Chunk);
    instance->m_controls.assign(facts.ports.size(), 0.0F);
    // Rounded up to whole 64-bit words, which also suit the 8-byte alignment of atoms: 8195 bytes
    // become 1025 words, or 8200 bytes.
    const std::size_t atomWords = (sequenceSize(facts) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    for (const auto& port : facts.ports) {
        switch (port.kind) {
        case PortKind::control:
            // Controls are indexed by port number, so each index must be below the number of
            // ports. The plug-in keeps this address, so m_controls must not be resized later.
            instance->m_controls[port.index] = std::isnan(port.defaultValue) ? 0.0F : port.defaultValue;
            lilv_instance_connect_port(made, port.index, &instance->m_controls[port.index]);
            break;
        case PortKind::atom:
            instance->m_atoms.push_back(
                { port.index, port.isInput, std::vector<std::uint64_t>(atomWords, 0) });
            lilv_instance_connect_port(made, port.index, instance->m_atoms.back().buffer.data());
            break;
        case PortKind::cv:
            instance->m_cv.emplace_back(features.maximumFrames(), 0.0F);
            lilv_instance_connect_port(made, port.index, instance->m_cv.back().data());
            break;
        case PortKind::other:
            lilv_instance_connect_port(made, port.index, nullptr);
            break;
        case PortKind::audio:
            break;
        }
    }
    instance->resetAtoms();
    return instance;
}

Instance::~Instance()
{
    if (!m_instance)
        return; // the plug-in did not start
    // The worker was given the plug-in's handle, so it is stopped before the plug-in is
    // deactivated and freed.
    m_worker->stop();
    deactivate();
    std::lock_guard lock(m_world->mutex());
    lilv_instance_free(m_instance);
}

std::unique_lock<std::recursive_mutex> Instance::exclusive()
{
    return m_worker->exclude();
}

void Instance::deliverResponses() noexcept
{
    m_worker->deliverResponses();
}

void Instance::activate()
{
    // The mutex is recursive, so a thread already holding exclusive() can call this. A call while
    // already active changes nothing.
    const auto alone = exclusive();
    if (!m_active)
        lilv_instance_activate(m_instance);
    m_active = true;
}

void Instance::deactivate()
{
    const auto alone = exclusive();
    if (m_active)
        lilv_instance_deactivate(m_instance);
    m_active = false;
}

void Instance::connect(std::uint32_t port, float* data) noexcept
{
    lilv_instance_connect_port(m_instance, port, data);
}

void Instance::resetAtoms() noexcept
{
    for (auto& port : m_atoms) {
        auto* atom = reinterpret_cast<LV2_Atom*>(port.buffer.data());
        if (port.isInput) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atom);
            // An empty sequence still counts its 8-byte body header; the first event goes right
            // after it.
            atom->size = sizeof(LV2_Atom_Sequence_Body);
            atom->type = m_sequenceType;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        } else {
            // An output instead states the room after its atom header, under the chunk type. The
            // plug-in replaces both when it writes a sequence.
            atom->size = std::uint32_t(port.buffer.size() * sizeof(std::uint64_t) - sizeof(LV2_Atom));
            atom->type = m_chunkType;
        }
    }
}

void Instance::run(std::uint32_t frames) noexcept
{
    m_worker->deliverResponses();
    lilv_instance_run(m_instance, frames);
    m_worker->endRun();
}

} // namespace au::lv2

namespace au::lv2 {

void Instance::takeMessages(MessageRing& ring) noexcept
{
    while (const auto message = ring.peek()) {
        AtomPort* target = nullptr;
        for (auto& port : m_atoms) {
            if (port.isInput && port.index == message->tag)
                target = &port;
        }
        auto* sequence = target ? reinterpret_cast<LV2_Atom_Sequence*>(target->buffer.data()) : nullptr;
        const std::size_t capacity = target ? target->buffer.size() * sizeof(std::uint64_t) : 0;
        // A 12-byte message (8 of header, 4 of body) takes 8 + 12 = 20 bytes with its time stamp,
        // padded to 24. In an empty sequence that needs 8 + 8 + 24 = 40 bytes of capacity, and
        // atom.size grows from 8 to 32.
        const std::size_t eventBytes
            = lv2_atom_pad_size(std::uint32_t(sizeof(LV2_Atom_Event::time) + message->size));
        if (!sequence || message->size < sizeof(LV2_Atom)
            || sizeof(LV2_Atom) + sequence->atom.size + eventBytes > capacity) {
            // Dropped, not left waiting: a message that stayed at the front would keep this loop
            // from ending.
            ring.skip();
            continue;
        }
        auto* event = reinterpret_cast<LV2_Atom_Event*>(
            reinterpret_cast<std::uint8_t*>(&sequence->body) + sequence->atom.size);
        // Events all get frame 0, so the sequence stays in time order and keeps the ring's order.
        event->time.frames = 0;
        ring.pop(&event->body, message->size);
        sequence->atom.size += std::uint32_t(eventBytes);
    }
}

void Instance::giveMessages(MessageRing& ring) noexcept
{
    for (auto& port : m_atoms) {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(port.buffer.data());
        const std::size_t capacity = port.buffer.size() * sizeof(std::uint64_t) - sizeof(LV2_Atom);
        // A port the plug-in left untouched still has the chunk type from resetAtoms() and is
        // passed over, as is one whose stated size exceeds its buffer.
        if (port.isInput || sequence->atom.type != m_sequenceType || sequence->atom.size > capacity)
            continue;
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
        {
            ring.push(&event->body, std::uint32_t(sizeof(LV2_Atom) + event->body.size), port.index);
        }
    }
}

} // namespace au::lv2
