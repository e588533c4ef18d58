/*
 * Checks how a PipeWire graph is turned into the list of MIDI ports offered to the user of the
 * API. One small graph serves both directions: the flag passed to midiPortsOf picks outputs (true)
 * or inputs (false), and the node list names the nodes to leave out.
 */
#include "platform/midi/pipewire/MidiPorts.h"

#include <gtest/gtest.h>

namespace {

using hal::pipewire::Graph;
using hal::pipewire::PortRecord;
using midi::pipewire::MidiPort;
using midi::pipewire::midiPortsOf;

PortRecord port(std::uint32_t node, bool input, std::string dsp, std::string name, std::string alias = {})
{
    PortRecord record;
    record.node = node;
    record.input = input;
    record.dsp = std::move(dsp);
    record.name = std::move(name);
    record.alias = std::move(alias);
    return record;
}

// A hardware bridge, a program with a MIDI output and input, an audio sink and a node of ours.
Graph graph()
{
    // Nodes 30 and 31 have ports but no properties here, and port 104 is added before 103, so
    // naming and ordering are both put to the test.
    Graph g;
    g.otherNodes[10] = { { "node.name", "Midi-Bridge" }, { "node.description", "Midi Bridge" } };
    g.otherNodes[20] = { { "node.name", "keys" } };
    g.otherNodes[40] = { { "node.name", "OLBRIX In" } };
    g.ports[104] = port(10, false, "8 bit raw midi", "capture_1", "Midi Through:Port-0");
    g.ports[103] = port(10, false, "8 bit raw midi", "capture_0");
    g.ports[201] = port(20, false, "8 bit raw midi", "output");
    g.ports[202] = port(20, true, "8 bit raw midi", "input");
    g.ports[301] = port(30, false, "32 bit float mono audio", "monitor_FL");
    g.ports[302] = port(31, false, "8 bit raw midi", "out");
    g.ports[401] = port(40, true, "8 bit raw midi", "input");
    return g;
}

TEST(MidiPorts, SourcesAreOtherNodesMidiOutputsInPortOrderNamedByAliasOrNode)
{
    const std::vector<MidiPort> expected {
        { 103, 10, "Midi Bridge:capture_0" }, { 104, 10, "Midi Through:Port-0" }, { 201, 20, "keys:output" },
        { 302, 31, "out" }, // a node the graph does not name
    };
    // Port 301 is an output too, but its audio format keeps it out. An alias replaces the whole
    // name, as for port 104.
    EXPECT_EQ(midiPortsOf(graph(), true, { 40 }), expected);
}

TEST(MidiPorts, DestinationsAreOtherNodesMidiInputsLeavingOursOut)
{
    EXPECT_EQ(midiPortsOf(graph(), false, { 40 }), (std::vector<MidiPort> { { 202, 20, "keys:input" } }));
    // With nothing excluded, port 401 of node 40 joins port 202.
    EXPECT_EQ(midiPortsOf(graph(), false, {}).size(), 2u);
    EXPECT_TRUE(midiPortsOf(Graph {}, true, {}).empty());
}

} // namespace
