/*
 * Picks the MIDI ports of one direction out of a graph snapshot, leaving out the caller's own
 * nodes, and gives each a readable name.
 */
#include "platform/midi/pipewire/MidiPorts.h"

namespace midi::pipewire {

namespace {

std::string nodeLabel(const hal::pipewire::Graph& graph, std::uint32_t node)
{
    const auto found = graph.otherNodes.find(node);
    if (found == graph.otherNodes.end())
        return {};
    // The first key with a non-empty value wins; without one the label is empty and the caller
    // falls back to the bare port name.
    for (const char* key : { "node.description", "node.nick", "node.name" })
        if (const auto value = found->second.find(key);
            value != found->second.end() && !value->second.empty())
            return value->second;
    return {};
}

} // namespace

std::vector<MidiPort> midiPortsOf(
    const hal::pipewire::Graph& graph, bool outputs, const std::set<std::uint32_t>& own)
{
    std::vector<MidiPort> ports;
    for (const auto& [id, port] : graph.ports) {
        // With outputs true, a port whose input is true is skipped; with outputs false, one whose
        // input is false.
        if (port.dsp != "8 bit raw midi" || port.input == outputs || own.contains(port.node))
            continue;
        std::string name = port.alias;
        if (name.empty()) {
            const auto node = nodeLabel(graph, port.node);
            name = node.empty() ? port.name : node + ":" + port.name;
        }
        ports.push_back({ id, port.node, std::move(name) });
    }
    return ports;
}

} // namespace midi::pipewire
