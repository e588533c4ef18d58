#pragma once

#include "platform/hal/pipewire/Graph.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace midi::pipewire {

// A MIDI port of another node, as the graph shows it.
struct MidiPort {
    std::uint32_t port = 0;
    std::uint32_t node = 0;
    std::string name; // what the user knows it by

    friend bool operator==(const MidiPort&, const MidiPort&) = default;
};

// The graph's MIDI ports ("8 bit raw midi") of one direction, in port id order, leaving out the
// nodes in `own`. A port is named by its alias, else "<node description>:<port name>".
std::vector<MidiPort> midiPortsOf(
    const hal::pipewire::Graph& graph, bool outputs, const std::set<std::uint32_t>& own);

} // namespace midi::pipewire
