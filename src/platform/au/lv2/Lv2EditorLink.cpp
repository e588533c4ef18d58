/*
 * Carries traffic between a unit and its editor in both directions. A write is checked by
 * `refusal` first; then a plain number sets a parameter and an atom goes on the ring to the
 * plug-in. The other way, `sendChangedValues` compares each control with what the editor last
 * heard, and `sendMessages` empties the ring from the plug-in. Writes and sends share the heard
 * values, so an editor is not told again of a value it has just set itself.
 */
#include "platform/au/lv2/Lv2EditorLink.h"

#include "platform/au/lv2/Lv2MessageRing.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2UridMap.h"

#include <algorithm>
#include <cstring>
#include <lv2/atom/atom.h>
#include <set>

namespace au::lv2 {

namespace {

bool hasAtomPorts(const PluginFacts& facts)
{
    return facts.count(PortKind::atom, true) + facts.count(PortKind::atom, false) > 0;
}

// Once per plug-in for the run: an editor that keeps sending the same bad write says it once.
void logRefusal(const oslog::Logger& logger, const PluginFacts& facts, const std::string& reason)
{
    // Keyed by the plug-in's URI alone, so a later refusal for another reason is not logged
    // either. The set is shared by all links and has no lock, which the main-thread rule allows.
    static std::set<std::string> logged;
    if (!logged.insert(facts.uri).second)
        return;
    logger.error("refused a write from the editor of " + facts.name + " <" + facts.uri + ">: " + reason);
}

} // namespace

EditorLink::EditorLink(std::shared_ptr<Unit> unit, oslog::Logger logger)
    : m_unit(std::move(unit))
    , m_logger(std::move(logger))
    , m_eventTransfer(UridMap::shared().map(LV2_ATOM__eventTransfer))
    , m_atomTransfer(UridMap::shared().map(LV2_ATOM__atomTransfer))
{
    // Messages an earlier editor left unread are dropped before the unit is told of this one, so
    // that it does not start with old news.
    if (hasAtomPorts(m_unit->facts())) {
        MessageRing& stale = m_unit->editorMessages().fromPlugin;
        while (stale.peek())
            stale.skip();
        m_unit->setEditorLinked(true);
        m_linked = true;
    }
    // Both lists are indexed by port index. LV2 numbers a plug-in's ports from 0 without gaps, so
    // the port count is room enough.
    const std::size_t ports = m_unit->facts().ports.size();
    m_heard.assign(ports, 0.0F);
    m_hasHeard.assign(ports, false);
}

EditorLink::~EditorLink()
{
    if (m_linked)
        m_unit->setEditorLinked(false);
}

// The order of the checks matters: the data and the port are settled before either is looked into,
// and the header's size before the header is read.
std::optional<std::string> EditorLink::refusal(
    std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer) const
{
    const auto& ports = m_unit->facts().ports;
    if (!buffer)
        return "a write to port " + std::to_string(port) + " without data";
    const auto found
        = std::find_if(ports.begin(), ports.end(), [&](const PortFacts& p) { return p.index == port; });
    if (found == ports.end())
        return "port " + std::to_string(port) + " is not one of the plug-in's "
            + std::to_string(ports.size());
    if (protocol != 0) {
        if (protocol != m_eventTransfer && protocol != m_atomTransfer)
            return "a write to port " + std::to_string(port) + " in a protocol OLBRIX does not carry ("
                + std::string(
                    UridMap::shared().unmap(protocol) ? UridMap::shared().unmap(protocol) : "unknown")
                + ")";
        if (found->kind != PortKind::atom || !found->isInput)
            return "an atom for port " + std::to_string(port) + ", which takes no atoms";
        if (size < sizeof(LV2_Atom))
            return "an atom of " + std::to_string(size) + " bytes, shorter than an atom's header";
        // Copied out because the editor's buffer need not be aligned for an atom.
        LV2_Atom atom {};
        std::memcpy(&atom, buffer, sizeof atom);
        // Summed in 64 bits: a claimed body of 4294967295 bytes plus the 8-byte header would wrap
        // to 7 in 32 bits and pass. With 20 bytes sent and 16 claimed, 24 is more than 20, so the
        // atom is refused.
        if (std::uint64_t(atom.size) + sizeof(LV2_Atom) > size)
            return "an atom whose header claims " + std::to_string(atom.size) + " bytes of body, but "
                + std::to_string(size - sizeof(LV2_Atom)) + " were sent";
        return std::nullopt;
    }
    if (size != sizeof(float))
        return "a value of " + std::to_string(size) + " bytes for port " + std::to_string(port)
            + ", not a number";
    const Parameter* parameter = m_unit->parameterTree().parameter(ParameterAddress(port));
    if (!parameter)
        return "a value for port " + std::to_string(port) + ", which is no control input";
    if (parameter->traits().isReadOnly)
        return "a value for port " + std::to_string(port) + ", an output of the plug-in";
    return std::nullopt;
}

void EditorLink::write(std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
{
    if (const auto reason = refusal(port, size, protocol, buffer)) {
        logRefusal(m_logger, m_unit->facts(), *reason);
        return;
    }
    if (protocol != 0) {
        // Dropped when the ring is full: the render thread never waits.
        if (m_linked)
            m_unit->editorMessages().toPlugin.push(buffer, size, port);
        return;
    }
    float value = 0;
    std::memcpy(&value, buffer, sizeof value);
    // `refusal` has already found this parameter, so the lookup is not null.
    m_unit->parameterTree().parameter(ParameterAddress(port))->setValue(value);
    // What the editor shows now; a clamped value goes back to it at its next idle.
    m_heard[port] = value;
    m_hasHeard[port] = true;
}

void EditorLink::sendChangedValues(const std::function<void(std::uint32_t, float)>& send)
{
    for (const auto& port : m_unit->facts().ports) {
        if (port.kind != PortKind::control)
            continue;
        const Parameter* parameter = m_unit->parameterTree().parameter(ParameterAddress(port.index));
        if (!parameter)
            continue;
        const float value = parameter->value();
        // If the editor wrote 1.5 and the parameter kept 1.0, the heard 1.5 differs from 1.0, and
        // 1.0 is sent back.
        if (m_hasHeard[port.index] && m_heard[port.index] == value)
            continue;
        // Noted before sending: an editor may answer from inside `send` with a write of its own,
        // and noting the value afterwards would overwrite what that write recorded.
        m_heard[port.index] = value;
        m_hasHeard[port.index] = true;
        send(port.index, value);
    }
}

void EditorLink::sendMessages(const std::function<void(std::uint32_t, std::uint32_t, const void*)>& send)
{
    if (!m_linked)
        return;
    MessageRing& ring = m_unit->editorMessages().fromPlugin;
    while (const auto message = ring.peek()) {
        // Rounded up to whole 8-byte words, which keeps the atom aligned: 20 bytes take (20 + 7) /
        // 8 = 3 words, or 24 bytes. The buffer is reused for the next message, so `send` must not
        // keep the pointer.
        m_message.resize((message->size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
        ring.pop(m_message.data(), std::uint32_t(m_message.size() * sizeof(std::uint64_t)));
        send(message->tag, message->size, m_message.data());
    }
}

} // namespace au::lv2
