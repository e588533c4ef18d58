#include "platform/hal/pipewire/TapRules.h"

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
    EXPECT_EQ(strandedTargets(graph, {}), (std::vector<std::uint32_t> { 10, 12 }));
    EXPECT_EQ(strandedTargets(graph, { "olbrix-tap-1234" }), std::vector<std::uint32_t> { 12 });
}

} // namespace
