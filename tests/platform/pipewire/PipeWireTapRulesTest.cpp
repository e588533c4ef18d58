/*
 * Builds small PipeWire graphs by hand and checks what the tap rules conclude from them: which
 * streams a tap takes, where a stream plays, which targets are stranded and which ports a tap's
 * reader is linked to. The tests share one base graph, and readingGraph adds ports and a reader on
 * top of it, so changing an id or link in tappingGraph can shift expectations in all of them.
 * Changes stay within the test or table case that makes them, as each builds its own graph.
 */
#include "platform/hal/pipewire/TapRules.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace hal::pipewire;

void addNode(Graph& graph, std::uint32_t id, Properties props)
{
    graph.nodes[id].props = std::move(props);
    graph.nodes[id].hasInfo = true;
}

// Two sinks, a private one, and playing streams of pids 100 (two streams), 200, 500 (this program)
// plus a recording stream of 100.
Graph tappingGraph()
{
    Graph graph;
    graph.defaultSink = "sinkA";
    addNode(graph, 1, { { "media.class", "Audio/Sink" }, { "node.name", "sinkA" } });
    addNode(graph, 2, { { "media.class", "Audio/Sink" }, { "node.name", "sinkB" } });
    addNode(graph, 3, { { "media.class", "Audio/Sink" }, { "node.name", "olbrix-tap-1234" } });
    const auto stream = [&](std::uint32_t id, int pid, const char* mediaClass, Properties extra = {}) {
        Properties props { { "media.class", mediaClass }, { "application.process.id", std::to_string(pid) } };
        props.merge(extra);
        addNode(graph, id, std::move(props));
    };
    stream(10, 100, "Stream/Output/Audio");
    // Asks for sinkB but has no link yet, unlike stream 10, which is linked to sink 1 below and
    // names no target.
    stream(11, 100, "Stream/Output/Audio", { { "target.object", "sinkB" } });
    stream(12, 200, "Stream/Output/Audio");
    stream(13, 500, "Stream/Output/Audio");
    stream(14, 100, "Stream/Input/Audio");
    graph.links[40] = { 10, 1 };
    graph.links[41] = { 12, 3 }; // already in a tap
    return graph;
}

TEST(TapRules, WhichStreamsATapTakes)
{
    struct Case {
        const char* name;
        TapSelection selection;
        std::vector<std::uint32_t> taken;
    };
    // With the flag unset the pids are those to take: listing 100 gives its playing streams 10 and
    // 11, but not its recording stream 14. With it set they are those to leave out: of 10 to 13,
    // stream 13 drops out as this program's own (500), and excluding 100 as well leaves 12. Stream
    // 12 counts although it is already linked to a private sink.
    const Case cases[] = {
        { "listed program", { { 100 }, false, 500 }, { 10, 11 } },
        { "nothing listed", { {}, false, 500 }, {} },
        { "this program listed: never", { { 500 }, false, 500 }, {} },
        { "system mix", { {}, true, 500 }, { 10, 11, 12 } },
        { "system mix but one", { { 100 }, true, 500 }, { 12 } },
    };
    const Graph graph = tappingGraph();
    for (const Case& c : cases)
        EXPECT_EQ(streamsToTap(graph, c.selection), c.taken) << c.name;
}

TEST(TapRules, WhereAStreamPlaysNow)
{
    Graph graph = tappingGraph();
    EXPECT_EQ(currentOutputOf(graph, 10), "sinkA") << "linked";
    EXPECT_EQ(currentOutputOf(graph, 11), "sinkB") << "not linked yet: where it asked to go";
    EXPECT_EQ(currentOutputOf(graph, 12), "sinkA") << "a private sink is no output: the default";
    // Stream 11 still names sinkB in its properties, but no node bears that name any more, so the
    // answer falls back to defaultSink.
    graph.nodes.erase(2);
    EXPECT_EQ(currentOutputOf(graph, 11), "sinkA") << "the sink it asked for is gone";
}

TEST(TapRules, PrivateSinksAndStreamsPointedAtThem)
{
    Graph graph = tappingGraph();
    EXPECT_EQ(privateSinkName("AB-12"), "olbrix-tap-ab-12");
    EXPECT_TRUE(isPrivateSinkName("olbrix-tap-ab-12"));
    EXPECT_FALSE(isPrivateSinkName("olbrix-tap-"));
    EXPECT_FALSE(isPrivateSinkName("sinkA"));
    EXPECT_EQ(privateSinks(graph), std::vector<std::uint32_t> { 3 });
    graph.targets = { { 10, "olbrix-tap-1234" }, { 11, "sinkB" }, { 12, "olbrix-tap-gone" } };
    // The second argument names the private sinks whose streams are left alone. With none, 10 is
    // stranded although node 3 bears its target's name, so the sink being in the graph is not
    // enough.
    EXPECT_EQ(strandedTargets(graph, {}), (std::vector<std::uint32_t> { 10, 12 }));
    EXPECT_EQ(strandedTargets(graph, { "olbrix-tap-1234" }), std::vector<std::uint32_t> { 12 });
}

// The tap's sink (3) with its inputs and monitor, stream 12 playing into it, and a reader (20) of it.
Graph readingGraph()
{
    Graph graph = tappingGraph();
    const auto port
        = [&](std::uint32_t id, std::uint32_t node, bool input, const char* channel, bool monitor = false) {
              graph.ports[id] = { node, input, monitor, 0, channel };
          };
    port(300, 3, true, "FL");
    port(301, 3, true, "FR");
    port(302, 3, false, "FL", true);
    port(303, 3, false, "FR", true);
    port(120, 12, false, "FL");
    port(121, 12, false, "FR");
    addNode(graph, 20, { { "media.class", "Stream/Input/Audio" }, { kTapReaderKey, "olbrix-tap-1234" } });
    port(200, 20, true, "FL");
    port(201, 20, true, "FR");
    return graph;
}

TEST(TapRules, AReaderIsLinkedToTheStreamsItsTapTakes)
{
    using Links = std::vector<PortLink>;
    // Ports pair by channel: FL 120 goes to FL 200, FR 121 to FR 201. The lists are compared in
    // order, so expected links run by output port, then by input port.
    const Links direct { { 120, 200 }, { 121, 201 } };
    const Links monitor { { 302, 200 }, { 303, 201 } };
    struct Case {
        const char* name;
        std::function<void(Graph&)> change;
        Links links;
    };
    const Case cases[] = {
        { "a stereo stream: straight in", [](Graph&) {}, direct },
        { "a second stream too",
            [](Graph& g) {
                g.links[42] = { 10, 3 };
                g.ports[100] = { 10, false, false, 0, "FL" };
                g.ports[101] = { 10, false, false, 0, "FR" };
            },
            { { 100, 200 }, { 101, 201 }, { 120, 200 }, { 121, 201 } } },
        { "a stream's ports not listed yet: the others",
            [](Graph& g) {
                // Stream 10 now plays into the sink but has no ports, and it must not hold back
                // the links of stream 12.
                g.links[42] = { 10, 3 };
            },
            direct },
        { "a stream of a channel the reader lacks: the monitor",
            [](Graph& g) {
                // One stream that cannot be matched moves the whole reader to the monitor. The
                // monitor already carries stream 12 in its mix, so keeping 120 and 121 linked too
                // would play it twice.
                g.links[42] = { 10, 3 };
                g.ports[100] = { 10, false, false, 0, "MONO" };
            },
            monitor },
        { "two readers",
            [](Graph& g) {
                addNode(g, 21, { { kTapReaderKey, "olbrix-tap-1234" } });
                g.ports[210] = { 21, true, false, 0, "FL" };
                g.ports[211] = { 21, true, false, 0, "FR" };
            },
            { { 120, 200 }, { 120, 210 }, { 121, 201 }, { 121, 211 } } },
        { "a reader of another tap", [](Graph& g) { g.nodes[20].props[kTapReaderKey] = "olbrix-tap-9"; },
            {} },
        { "the reader's ports not listed yet", [](Graph& g) { g.ports.erase(200), g.ports.erase(201); }, {} },
        { "nothing plays into the sink", [](Graph& g) { g.links.erase(41); }, {} },
        { "the sink is gone", [](Graph& g) { g.nodes.erase(3); }, {} },
    };
    for (const Case& c : cases) {
        Graph graph = readingGraph();
        c.change(graph);
        EXPECT_EQ(tapReaderLinks(graph, "olbrix-tap-1234"), c.links) << c.name;
    }
}

} // namespace
