/*
 * Checks the graph that connects sources to destinations, and the diff between two inventories.
 * Each graph test starts with the main destination alone, adds sends and edges by id, then reads
 * back lists, edges and routes. Edits report refusal through their return value or leave the graph
 * unchanged, so the tests compare whole graphs or id lists after them.
 */
#include "core/RoutingGraph.h"

#include "core/InventoryDiff.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {

// Reduces destinations to their ids in the order given, so a test can check order without spelling
// out names and outputs.
QStringList ids(const std::vector<RoutingDestination>& list)
{
    QStringList out;
    for (const auto& d : list)
        out.append(d.id);
    return out;
}

class RoutingGraphTest : public ::testing::Test {
protected:
    RoutingGraph graph { QStringLiteral("Main"), { QStringLiteral("spk") } };
};

// Diffing pairs records by id and then compares them whole, so a different version under the same
// id counts as a change.
struct Record {
    char id;
    int version;
    friend bool operator==(const Record&, const Record&) = default;
};

} // namespace

TEST_F(RoutingGraphTest, NewGraphHoldsOnlyMain)
{
    EXPECT_EQ(RoutingGraph::mainID, QStringLiteral("main"));
    EXPECT_TRUE(graph.sends().empty());
    EXPECT_TRUE(graph.edges().empty());
    ASSERT_TRUE(graph.destination(QStringLiteral("main")));
    EXPECT_EQ(*graph.destination(QStringLiteral("main")),
        (RoutingDestination {
            QStringLiteral("main"), QStringLiteral("Main"), { QStringLiteral("spk") }, true }));
    EXPECT_FALSE(graph.destination(QStringLiteral("nope")));

    // The edge is made before the snapshot, so the comparison would also show if the refused
    // removal of main had dropped its connections.
    graph.connect(QStringLiteral("app"), QStringLiteral("main"));
    const RoutingGraph before = graph;
    graph.removeDestination(QStringLiteral("main"));
    graph.removeDestination(QStringLiteral("nope"));
    EXPECT_EQ(graph, before);
    // Main cannot be removed, but its name and outputs can be changed.
    graph.renameDestination(QStringLiteral("main"), QStringLiteral("House"));
    graph.setOutputs({ QStringLiteral("hdmi") }, QStringLiteral("main"));
    EXPECT_EQ(graph.destination(QStringLiteral("main"))->name, QStringLiteral("House"));
    EXPECT_EQ(graph.destination(QStringLiteral("main"))->outputUIDs, QStringList { QStringLiteral("hdmi") });
    EXPECT_NE(graph, before);
}

TEST_F(RoutingGraphTest, DestinationsAndEdges)
{
    EXPECT_TRUE(graph.addDestination(QStringLiteral("b"), QStringLiteral("B"), {}));
    EXPECT_TRUE(graph.addDestination(QStringLiteral("a"), QStringLiteral("A"), {}));
    // An id already in use is refused even with a new name, and main's id counts as used.
    EXPECT_FALSE(graph.addDestination(QStringLiteral("a"), QStringLiteral("Again"), {}));
    EXPECT_FALSE(graph.addDestination(QStringLiteral("main"), QStringLiteral("Main 2"), {}));
    EXPECT_EQ(ids(graph.sends()), (QStringList { QStringLiteral("b"), QStringLiteral("a") }));

    // An edge needs an existing destination, but the source need not be registered first.
    // Connecting the same pair again returns false.
    EXPECT_FALSE(graph.connect(QStringLiteral("app"), QStringLiteral("ghost")));
    EXPECT_TRUE(graph.connect(QStringLiteral("app"), QStringLiteral("a")));
    EXPECT_FALSE(graph.connect(QStringLiteral("app"), QStringLiteral("a")));
    EXPECT_TRUE(graph.connect(QStringLiteral("app"), QStringLiteral("main")));
    EXPECT_TRUE(graph.connect(QStringLiteral("mic"), QStringLiteral("a")));
    EXPECT_TRUE(graph.connect(QStringLiteral("app"), QStringLiteral("b")));
    // The order is main first, then the sends as they were added. It does not follow the order of
    // connecting, which was a, main, b.
    EXPECT_EQ(ids(graph.destinations(QStringLiteral("app"))),
        (QStringList { QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("a") }));
    EXPECT_EQ(
        graph.sources(QStringLiteral("a")), (QStringList { QStringLiteral("app"), QStringLiteral("mic") }));

    // Removing a destination takes its edges along: of four, app to a and mic to a go, leaving
    // two.
    graph.removeDestination(QStringLiteral("a"));
    EXPECT_FALSE(graph.destination(QStringLiteral("a")));
    EXPECT_FALSE(graph.isConnected(QStringLiteral("app"), QStringLiteral("a")));
    EXPECT_TRUE(graph.sources(QStringLiteral("a")).isEmpty());
    EXPECT_EQ(graph.edges().size(), 2u);

    // The second call finds no such edge and must do nothing.
    graph.disconnect(QStringLiteral("app"), QStringLiteral("main"));
    graph.disconnect(QStringLiteral("app"), QStringLiteral("main"));
    EXPECT_EQ(ids(graph.destinations(QStringLiteral("app"))), QStringList { QStringLiteral("b") });
    graph.removeSource(QStringLiteral("app"));
    EXPECT_TRUE(graph.edges().empty());
}

TEST_F(RoutingGraphTest, RouteOfDestination)
{
    // The repeated usb counts once, so with hdmi preferred the route is hdmi followed by a single
    // usb.
    graph.addDestination(QStringLiteral("send"), QStringLiteral("Send"),
        { QStringLiteral("usb"), QStringLiteral("hdmi"), QStringLiteral("usb") });
    EXPECT_EQ(graph.route(QStringLiteral("main"), std::nullopt), OutputRoute::direct(QStringLiteral("spk")));
    EXPECT_EQ(graph.route(QStringLiteral("send"), QStringLiteral("hdmi")),
        OutputRoute::aggregate(QStringLiteral("hdmi"), { QStringLiteral("usb") }));
    // An unknown destination is silent even when a preferred device is given.
    EXPECT_EQ(graph.route(QStringLiteral("ghost"), QStringLiteral("spk")), OutputRoute::silent());
}

TEST(InventoryDiff, Between)
{
    using Diff = InventoryDiff<Record>;
    // The fields are added, removed and changed, in that order. B goes from version 1 to 2 and is
    // listed as changed with its new value.
    const Diff diff = Diff::between({ { 'A', 1 }, { 'B', 1 } }, { { 'B', 2 }, { 'C', 1 } });
    EXPECT_EQ(diff, (Diff { { { 'C', 1 } }, { { 'A', 1 } }, { { 'B', 2 } } }));
    EXPECT_FALSE(diff.isEmpty());
    EXPECT_TRUE(Diff::between({ { 'A', 1 }, { 'B', 1 } }, { { 'A', 1 }, { 'B', 1 } }).isEmpty());
    EXPECT_TRUE(Diff::between({}, {}).isEmpty());

    // Repeats: the first old element stands for its id; every new one is examined.
    const Diff repeats
        = Diff::between({ { 'A', 1 }, { 'A', 2 } }, { { 'A', 1 }, { 'A', 3 }, { 'D', 1 }, { 'D', 1 } });
    // A is compared with version 1, the first old one, so the new A 1 is no change and A 3 is. The
    // old A 2 is not reported as removed because its id is still present, and D is added twice.
    EXPECT_EQ(repeats, (Diff { { { 'D', 1 }, { 'D', 1 } }, {}, { { 'A', 3 } } }));
    // Once the id is gone, both old repeats are listed as removed.
    EXPECT_EQ(Diff::between({ { 'A', 1 }, { 'A', 2 } }, {}).removed,
        (std::vector<Record> { { 'A', 1 }, { 'A', 2 } }));
}
