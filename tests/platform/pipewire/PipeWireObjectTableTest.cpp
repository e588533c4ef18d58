/*
 * Builds small PipeWire graphs by hand and checks the device and process objects that ObjectTable
 * makes of them. A GraphBuilder fills the Graph, table.build turns it into a HalObjects snapshot,
 * and changesBetween compares two snapshots to give the properties to announce. The table
 * remembers between builds which ids it gave out, so the order of build calls within a test
 * matters and snapshots to be compared must come from one table. The snapshots themselves are
 * plain results that stay usable after later builds.
 */
#include "platform/hal/pipewire/HalObjects.h"

#include <gtest/gtest.h>

namespace {

using namespace hal::pipewire;

// A graph built the way the registry fills it.
struct GraphBuilder {
    // Open to the tests, which edit nodes, ports and links directly once the builder has run.
    Graph graph;

    // Takes two port ids per channel, a playback port followed by its monitor. sink(30, "sinkA",
    // 2, 100) fills 100 and 101 for FL, 102 and 103 for FR. Port ranges of different nodes must
    // not overlap, or the later call overwrites the earlier ports.
    GraphBuilder& sink(
        std::uint32_t id, const std::string& name, std::uint32_t channels, std::uint32_t firstPort)
    {
        node(id,
            { { "media.class", "Audio/Sink" }, { "node.name", name }, { "node.description", name + " out" },
                { "factory.name", "support.null-audio-sink" } });
        for (std::uint32_t c = 0; c < channels; ++c) {
            // The fields are node, input, monitor, index and channel. Playback ports are inputs of
            // the sink and monitors are outputs, which is how build can leave the monitors out of
            // the channel count.
            graph.ports[firstPort + 2 * c] = { id, true, false, c, c ? "FR" : "FL" };
            graph.ports[firstPort + 2 * c + 1] = { id, false, true, c, c ? "FR" : "FL" };
        }
        return *this;
    }
    GraphBuilder& source(std::uint32_t id, const std::string& name, std::uint32_t port)
    {
        node(id, { { "media.class", "Audio/Source" }, { "node.name", name } });
        // A source gives sound out, so its port is not an input, and it is no monitor either.
        graph.ports[port] = { id, false, false, 0, "MONO" };
        return *this;
    }
    GraphBuilder& stream(std::uint32_t id, bool playing, std::uint32_t client, NodeState state)
    {
        node(id,
            { { "media.class", playing ? "Stream/Output/Audio" : "Stream/Input/Audio" },
                { "client.id", std::to_string(client) } });
        // Set after node(), which fills in the properties and hasInfo but leaves the state alone.
        graph.nodes[id].state = state;
        return *this;
    }
    GraphBuilder& client(std::uint32_t id, int pid, const std::string& name)
    {
        graph.clients[id]
            = { { "application.process.id", std::to_string(pid) }, { "application.name", name } };
        return *this;
    }
    // Replaces all properties of the node, so a second call for one id does not merge with the
    // first. It also sets hasInfo, without which build skips the node.
    GraphBuilder& node(std::uint32_t id, Properties props)
    {
        graph.nodes[id].props = std::move(props);
        graph.nodes[id].hasInfo = true;
        return *this;
    }
};

// Pid 500 differs from the player's and recorder's pids, so their streams do not merge with the
// own process.
const OwnProcess kOwn { 500, "org.example.own", "Own" };

std::vector<std::string> uids(const HalObjects& objects)
{
    std::vector<std::string> result;
    for (const auto& d : objects.devices)
        result.push_back(d.uid);
    return result;
}

TEST(PipeWireObjectTable, DevicesAreSinksAndSourcesWithPortsInTheOrderTheyCame)
{
    ObjectTable table;
    GraphBuilder g;
    // Added as 40, then 30, yet sinkA is expected first: the result does not follow the order of
    // these calls.
    g.sink(40, "sinkB", 2, 100).sink(30, "sinkA", 2, 110).source(50, "mic", 120);
    g.node(60, { { "media.class", "Audio/Sink" }, { "node.name", "noPorts" } });
    // Written directly instead of through node(), so hasInfo is not set. The port added next
    // leaves the missing info as the sole reason to skip it.
    g.graph.nodes[70].props = { { "media.class", "Audio/Sink" }, { "node.name", "noInfo" } };
    g.graph.ports[130] = { 70, true, false, 0, "FL" };

    const HalObjects objects = table.build(g.graph, kOwn);
    // Ordered by our own ids; a sink without ports or without info is not a device yet.
    ASSERT_EQ(uids(objects), (std::vector<std::string> { "sinkA", "sinkB", "mic" }));
    const DeviceObject& sinkA = objects.devices[0];
    EXPECT_TRUE(sinkA.isOutput);
    EXPECT_EQ(sinkA.name, "sinkA out");
    EXPECT_EQ(sinkA.channels, 2u); // the monitor ports do not count
    EXPECT_EQ(sinkA.positions, (std::vector<std::string> { "FL", "FR" }));
    EXPECT_EQ(sinkA.transport, hal::kTransportVirtual);
    // Neither rate nor quantum was set on the graph, so these are its defaults.
    EXPECT_EQ(sinkA.sampleRate, 48000.0);
    EXPECT_EQ(sinkA.bufferFrames, 1024u);
    const DeviceObject& mic = objects.devices[2];
    EXPECT_FALSE(mic.isOutput);
    EXPECT_EQ(mic.channels, 1u);
    EXPECT_EQ(mic.name, "mic");
    EXPECT_NE(sinkA.id, sinkA.stream);
    // Compares addresses: the lookup must return the element inside this snapshot, not a copy.
    EXPECT_EQ(objects.deviceWithStream(sinkA.stream), &sinkA);
}

TEST(PipeWireObjectTable, IdsStayWhileAnObjectLivesAndAreNeverReused)
{
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100);
    // Copied out, because the snapshot it comes from is a temporary. at() throws if no device was
    // built, which fails the test cleanly.
    const DeviceObject first = table.build(g.graph, kOwn).devices.at(0);
    g.graph.clockRate = 44100; // a change of the graph keeps the device
    EXPECT_EQ(table.build(g.graph, kOwn).devices.at(0).id, first.id);

    // The daemon reuses its global id for another node; ours is a new one.
    GraphBuilder again;
    again.sink(30, "sinkC", 2, 100);
    // Shows the table a graph without node 30, so that the id counts as gone before it returns
    // under another name.
    table.build(Graph {}, kOwn);
    const DeviceObject second = table.build(again.graph, kOwn).devices.at(0);
    EXPECT_NE(second.id, first.id);
    EXPECT_NE(second.stream, first.stream);
    // Ids keep rising across devices and streams alike, so the new device lies above even the old
    // stream's id.
    EXPECT_GT(second.id, first.stream);
}

TEST(PipeWireObjectTable, DefaultsNameDevicesOfTheirDirectionOnly)
{
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100).source(50, "mic", 120);
    struct Case {
        std::string sink;
        std::string source;
        bool output;
        bool input;
    };
    // The session manager may offer a sink's monitor as the default source: no input device is that.
    const Case cases[] = { { "sinkA", "mic", true, true }, { "", "", false, false },
        { "mic", "sinkA", false, false }, { "gone", "gone", false, false } };
    for (const Case& c : cases) {
        g.graph.defaultSink = c.sink;
        g.graph.defaultSource = c.source;
        const HalObjects objects = table.build(g.graph, kOwn);
        EXPECT_EQ(objects.defaultOutput != 0, c.output) << c.sink;
        EXPECT_EQ(objects.defaultInput != 0, c.input) << c.source;
        // The lookup is dereferenced only where a default is expected.
        if (c.output) {
            EXPECT_EQ(objects.device(objects.defaultOutput)->uid, "sinkA");
        }
    }
}

TEST(PipeWireObjectTable, ProcessesAreProgramsWithStreamsOnePerPid)
{
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100);
    // Clients 7 and 8 share pid 4100 and must become one process, named after the first of them.
    g.client(7, 4100, "Player").client(8, 4100, "Player helper").client(9, 4200, "Recorder");
    g.stream(60, true, 7, NodeState::running).stream(61, true, 8, NodeState::idle);
    g.stream(62, false, 9, NodeState::running);
    // Links stream 60 to the sink, which is what puts sinkA in the player's device list.
    g.graph.links[90] = { 60, 30 };

    const HalObjects objects = table.build(g.graph, kOwn);
    // The own process comes first and is listed even without streams; then follow pids 4100 and
    // 4200.
    ASSERT_EQ(objects.processes.size(), 3u);
    const ProcessObject& own = objects.processes[0];
    EXPECT_EQ(own.pid, 500);
    EXPECT_EQ(own.bundleID, "org.example.own");
    EXPECT_FALSE(own.runningOutput);
    const ProcessObject& player = objects.processes[1];
    EXPECT_EQ(player.pid, 4100);
    EXPECT_EQ(player.name, "Player");
    // One running stream is enough, although stream 61 is idle.
    EXPECT_TRUE(player.runningOutput);
    EXPECT_FALSE(player.runningInput);
    EXPECT_EQ(player.devices, std::vector<hal::ObjectID> { objects.devices[0].id });
    const ProcessObject& recorder = objects.processes[2];
    EXPECT_EQ(recorder.pid, 4200);
    EXPECT_TRUE(recorder.runningInput);

    // The player stops: still there; its streams end: gone.
    g.graph.nodes[60].state = NodeState::idle;
    EXPECT_FALSE(table.build(g.graph, kOwn).processes[1].runningOutput);
    // Clients 7 and 8 stay in the graph, so this shows that a process lives by its streams and not
    // by its clients.
    g.graph.nodes.erase(60);
    g.graph.nodes.erase(61);
    const HalObjects after = table.build(g.graph, kOwn);
    ASSERT_EQ(after.processes.size(), 2u);
    EXPECT_EQ(after.processes[0].id, own.id);
    EXPECT_EQ(after.processes[1].id, recorder.id);
}

TEST(PipeWireObjectTable, OwnStreamsJoinTheOwnProcess)
{
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100);
    // Matched by pid alone: the name the client gives loses to the one in kOwn.
    g.client(7, kOwn.pid, "whatever the client says");
    g.stream(60, true, 7, NodeState::running);
    const HalObjects objects = table.build(g.graph, kOwn);
    ASSERT_EQ(objects.processes.size(), 1u);
    EXPECT_EQ(objects.processes[0].name, "Own");
    EXPECT_TRUE(objects.processes[0].runningOutput);
}

TEST(PipeWireObjectTable, ChangesAnnounceWhatInventoriesWatch)
{
    using hal::pipewire::Change;
    // One table serves the whole test, so the sink and the player keep their ids in every variant
    // and can be matched with the first snapshot.
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100);
    g.client(7, 4100, "Player");
    g.stream(60, true, 7, NodeState::idle);
    const HalObjects before = table.build(g.graph, kOwn);
    const hal::ObjectID sink = before.devices[0].id;
    // Index 0 is the own process.
    const hal::ObjectID player = before.processes[1].id;
    // Looks for an exact match of object, selector, scope and element 0, so an announcement in
    // another scope does not count.
    const auto has = [](const std::vector<Change>& changes, hal::ObjectID object,
                         hal::PropertySelector selector, hal::PropertyScope scope = hal::kScopeGlobal) {
        return std::find(changes.begin(), changes.end(), Change { object, { selector, scope, 0 } })
            != changes.end();
    };

    EXPECT_TRUE(changesBetween(before, before).empty());

    // Each variant starts from a copy of g, so it differs from the first snapshot in one respect
    // and the announcements can be traced to it.
    GraphBuilder renamed = g;
    renamed.graph.nodes[30].props["node.description"] = "Renamed";
    auto changes = changesBetween(before, table.build(renamed.graph, kOwn));
    EXPECT_TRUE(has(changes, sink, hal::kSelectorName));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorDevices));

    GraphBuilder defaulted = g;
    defaulted.graph.defaultSink = "sinkA";
    changes = changesBetween(before, table.build(defaulted.graph, kOwn));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorDefaultOutputDevice));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorDefaultSystemOutputDevice));
    // A new default changes no device, so the device list must stay quiet.
    EXPECT_FALSE(has(changes, hal::kSystemObject, hal::kSelectorDevices));

    GraphBuilder playing = g;
    playing.graph.nodes[60].state = NodeState::running;
    changes = changesBetween(before, table.build(playing.graph, kOwn));
    EXPECT_TRUE(has(changes, player, hal::kSelectorProcessIsRunningOutput));
    EXPECT_TRUE(has(changes, player, hal::kSelectorProcessIsRunning));
    // Starting to play changes the process but not which processes exist.
    EXPECT_FALSE(has(changes, hal::kSystemObject, hal::kSelectorProcessObjects));

    GraphBuilder sinkRunning = g;
    sinkRunning.graph.nodes[30].state = NodeState::running;
    changes = changesBetween(before, table.build(sinkRunning.graph, kOwn));
    EXPECT_TRUE(has(changes, sink, hal::kSelectorIsRunningSomewhere));
    EXPECT_FALSE(has(changes, hal::kSystemObject, hal::kSelectorDevices)); // no list shows it

    GraphBuilder mono = g;
    // Ports 102 and 103 are FR's playback port and monitor; FL remains, so the sink drops from two
    // channels to one.
    mono.graph.ports.erase(102);
    mono.graph.ports.erase(103);
    changes = changesBetween(before, table.build(mono.graph, kOwn));
    EXPECT_TRUE(has(changes, sink, hal::kSelectorStreamConfiguration, hal::kScopeOutput));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorDevices));

    // The empty graph comes after the other variants because the table gives returning objects new
    // ids, which would no longer match sink and player.
    changes = changesBetween(before, table.build(Graph {}, kOwn));
    EXPECT_TRUE(has(changes, sink, hal::kSelectorIsAlive));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorDevices));
    EXPECT_TRUE(has(changes, hal::kSystemObject, hal::kSelectorProcessObjects));

    // The daemon gone: the system object's 'livn' says so, and again when it is back.
    HalObjects gone = table.build(Graph {}, kOwn);
    // Set by hand on the snapshot, since an empty graph alone does not say that the daemon has
    // stopped answering.
    gone.answering = false;
    EXPECT_TRUE(has(changesBetween(before, gone), hal::kSystemObject, hal::kSelectorIsAlive));
    // Swapping the arguments plays the return of the daemon without another build.
    EXPECT_TRUE(has(changesBetween(gone, before), hal::kSystemObject, hal::kSelectorIsAlive));
}

// A sink whose node says it has two playback ports is a device once both are listed, not before:
// opened with one it would play with the wrong channel count.
TEST(PipeWireObjectTable, ADeviceWaitsForEveryPortItsNodeAnnounces)
{
    ObjectTable table;
    GraphBuilder g;
    g.sink(30, "sinkA", 2, 100);
    // The other tests leave these counts unset, and there a sink is a device with whatever ports
    // it has.
    g.graph.nodes[30].inputPorts = 2;
    g.graph.nodes[30].outputPorts = 2;
    GraphBuilder half = g;
    // FR's monitor, port 103, stays listed and must not make up for the missing playback port.
    half.graph.ports.erase(102); // FR's playback port not listed yet
    EXPECT_TRUE(table.build(half.graph, kOwn).devices.empty());
    const HalObjects whole = table.build(g.graph, kOwn);
    ASSERT_EQ(whole.devices.size(), 1u);
    EXPECT_EQ(whole.devices[0].channels, 2u);
}

} // namespace
