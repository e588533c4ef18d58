/*
 * Checks where canvas nodes land, how wires attach to them and which wires can be undone, in three
 * layouts. Two kinds of input are used: snapshots run through the whole of build, and small
 * hand-made node lists or graphs given straight to layoutPositions, links, bounds or
 * keepClearOfPinned. The second kind leaves out the mix, so a failure there points at the geometry
 * itself. Expected coordinates are written out as numbers, so a change to a spacing or margin has
 * to be made here as well. The last two tests cover pinned nodes, first through build and then on
 * the pushing step alone.
 */
#include "CanvasSnapshotFixture.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/canvas/graph/TivaneCanvasPinning.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

using test::emptyMix;
using Link = TivaneCanvasGraph::Link;

// Sets just the three fields given and leaves the rest at their defaults, so a position worked out
// from such nodes can depend only on depth, the tool flag, the order in the list and the layout.
TivaneCanvasNode plainNode(const QString& id, int depth, bool isTool = false)
{
    TivaneCanvasNode node;
    node.id = id;
    node.depth = depth;
    node.isTool = isTool;
    return node;
}

// Checks the listed ids and ignores extra ones, so a test may name just the nodes it cares about.
// The ASSERT keeps a missing id from being compared as a default point; it leaves this helper, not
// the calling test, which goes on.
void expectPositions(
    const TivaneCanvasPositions& positions, const std::vector<std::pair<QString, QPointF>>& expected)
{
    for (const auto& [id, point] : expected) {
        ASSERT_TRUE(positions.contains(id)) << id.toStdString();
        EXPECT_NEAR(positions.value(id).x(), point.x(), 1e-9) << id.toStdString();
        EXPECT_NEAR(positions.value(id).y(), point.y(), 1e-9) << id.toStdString();
    }
}

TEST(TivaneCanvasGeometryTest, EmptyMixInEachLayout)
{
    const auto flow = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::flow);
    // Bus and rack are one column apart, 396 - 218 = 178, and each is alone in its column, so both
    // sit at the middle height 250. The tools form a row of their own, 162 lower, with the same
    // 178 between them.
    expectPositions(flow.positions,
        { { "bus.main", { 218, 250 } }, { "rack.main", { 396, 250 } }, { "clk", { 40, 412 } },
            { "mtr", { 218, 412 } }, { "rec", { 396, 412 } } });
    // Positions span x 40 to 396 and y 250 to 412. The box starts 70 before the smallest x and y,
    // at (-30, 180), and measures 356 + 272 = 628 by 162 + 260 = 422.
    EXPECT_EQ(flow.bounds(), QRectF(-30, 180, 628, 422));

    const auto rack = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::rack);
    // Here depth runs downwards in rows 168 apart (198, then 366), and the tools stack in a column
    // to the right. The widest row holds one node, which puts that column at 158 * 1 + 130 = 288.
    expectPositions(rack.positions,
        { { "bus.main", { 70, 198 } }, { "rack.main", { 70, 366 } }, { "clk", { 288, 30 } },
            { "mtr", { 288, 198 } }, { "rec", { 288, 366 } } });

    const auto hub = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::hub);
    // The bus takes the centre, (404, 275), and the rack stands 215 to its right. The tools share
    // y 545, spaced 176.25 apart and centred on x 404.
    expectPositions(hub.positions,
        { { "bus.main", { 404, 275 } }, { "rack.main", { 619, 275 } }, { "clk", { 227.75, 545 } },
            { "mtr", { 404, 545 } }, { "rec", { 580.25, 545 } } });
}

TEST(TivaneCanvasGeometryTest, ColumnsCentreOnTheirMiddleAndHubSidesArc)
{
    const std::vector<TivaneCanvasNode> twoSources { plainNode("a", 0), plainNode("b", 0) };
    // Nodes at the ends of a side are set 24 further from the centre than a lone one: 404 - 215 =
    // 189 for a single source, 165 for each of two. Two sources take the ends of the range, y 115
    // and 435, where a single one takes the middle, 275.
    expectPositions(TivaneCanvasGraph::layoutPositions(twoSources, TivaneCanvasLayout::hub),
        { { "a", { 165, 115 } }, { "b", { 165, 435 } } });
    expectPositions(TivaneCanvasGraph::layoutPositions({ plainNode("a", 0) }, TivaneCanvasLayout::hub),
        { { "a", { 189, 275 } } });

    const std::vector<TivaneCanvasNode> twoBuses { plainNode("m", 1), plainNode("s", 1) };
    // A flow column is centred on y 250 with 158 between nodes: two stand at 250 - 79 and 250 +
    // 79, three at 250 and 158 to either side.
    expectPositions(TivaneCanvasGraph::layoutPositions(twoBuses, TivaneCanvasLayout::flow),
        { { "m", { 218, 171 } }, { "s", { 218, 329 } } });
    const std::vector<TivaneCanvasNode> threeBuses { plainNode("m", 1), plainNode("s", 1),
        plainNode("t", 1) };
    expectPositions(TivaneCanvasGraph::layoutPositions(threeBuses, TivaneCanvasLayout::flow),
        { { "m", { 218, 92 } }, { "s", { 218, 250 } }, { "t", { 218, 408 } } });

    // Depth 3 sits 165 points further out than depth 2; the right side mixes them in input order.
    const std::vector<TivaneCanvasNode> right { plainNode("r", 2), plainNode("o", 3), plainNode("p", 2) };
    // The three spread over y 115 to 435 in steps of 160. The first and last get the arc's extra
    // 24, which gives x 643; the middle one gets none, so its 784 is 404 + 215 plus the 165 for
    // its depth.
    expectPositions(TivaneCanvasGraph::layoutPositions(right, TivaneCanvasLayout::hub),
        { { "r", { 404 + 24 + 215, 115 } }, { "o", { 404 + 165 + 215, 275 } },
            { "p", { 404 + 24 + 215, 435 } } });

    // Rack rows are flush left; the tools stand right of the widest row.
    const std::vector<TivaneCanvasNode> rows { plainNode("a", 0), plainNode("b", 0), plainNode("c", 0),
        plainNode("m", 1), plainNode("k", 0, true) };
    // The third source is at 70 + 2 * 158 = 386. The tool has depth 0 like the sources but is not
    // counted in their row: with a widest row of three it stands at 604, where counting it would
    // give four.
    expectPositions(TivaneCanvasGraph::layoutPositions(rows, TivaneCanvasLayout::rack),
        { { "a", { 70, 30 } }, { "c", { 386, 30 } }, { "m", { 70, 198 } }, { "k", { 158 * 3 + 130, 30 } } });

    // Tools alone: flow puts them at y 162; hub centres a lone tool.
    expectPositions(TivaneCanvasGraph::layoutPositions({ plainNode("k", 0, true) }, TivaneCanvasLayout::flow),
        { { "k", { 40, 162 } } });
    expectPositions(TivaneCanvasGraph::layoutPositions({ plainNode("k", 0, true) }, TivaneCanvasLayout::hub),
        { { "k", { 404, 545 } } });
}

// The box is the smallest and largest position with a margin added, which leaves room for the
// nodes, since a position is a node's top left reference point and not its centre.
TEST(TivaneCanvasGeometryTest, BoundsAddMarginsAroundPositions)
{
    TivaneCanvasGraph graph;
    // Without positions there is nothing to span, so a fixed 640 by 420 area comes back instead of
    // an empty rectangle.
    EXPECT_EQ(graph.bounds(), QRectF(0, 0, 640, 420));
    graph.positions.insert("a", QPointF(100, 100));
    EXPECT_EQ(graph.bounds(), QRectF(30, 30, 272, 260));
    graph.positions.insert("b", QPointF(-10, 400));
    // The smallest x and y may come from different nodes: -10 from b and 100 from a give the
    // corner (-80, 30). The spread is 110 by 300, hence 110 + 272 = 382 and 300 + 260 = 560.
    EXPECT_EQ(graph.bounds(), QRectF(-80, 30, 382, 560));
}

// Two nodes and one edge between them, placed by hand.
TivaneCanvasGraph pair(
    const TivaneCanvasNode& a, const TivaneCanvasNode& b, QPointF pa, QPointF pb, bool tool = false)
{
    TivaneCanvasGraph graph;
    graph.nodes = { a, b };
    graph.edges = { TivaneCanvasEdge { "e", a.id, b.id, tool, std::nullopt, std::nullopt } };
    graph.positions = { { a.id, pa }, { b.id, pb } };
    return graph;
}

TEST(TivaneCanvasGeometryTest, WireAnchorsFollowWhereTheNodesLie)
{
    const auto a = plainNode("a", 0);
    const auto b = plainNode("b", 1);
    // One placement of two nodes with the wire ends expected for it. Horizontal wires join the
    // facing sides, at x + 28 and x + 104 and y + 38; vertical ones join top and bottom, at x + 66
    // and y or y + 76.
    struct Case {
        const char* name;
        QPointF pa, pb;
        bool tool;
        QPointF from, to;
        bool vertical;
    };
    // The larger of the two distances picks the direction, and a tie, as with (100, 100), counts
    // as horizontal. Tool wires are the exception: the last case still leaves the top of the tool,
    // y 0, and enters the bottom of the target, 500 + 76 = 576, though the target lies lower.
    const Case cases[] = {
        { "level, target right", { 0, 0 }, { 200, 0 }, false, { 104, 38 }, { 228, 38 }, false },
        { "level, target left", { 200, 0 }, { 0, 0 }, false, { 228, 38 }, { 104, 38 }, false },
        { "diagonal is horizontal", { 0, 0 }, { 100, 100 }, false, { 104, 38 }, { 128, 138 }, false },
        { "below", { 0, 0 }, { 10, 200 }, false, { 66, 76 }, { 76, 200 }, true },
        { "above", { 0, 200 }, { 10, 0 }, false, { 66, 200 }, { 76, 76 }, true },
        { "tool to a node below it", { 0, 0 }, { 300, 500 }, true, { 66, 0 }, { 366, 576 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto links = pair(a, b, c.pa, c.pb, c.tool).links();
        // Has to stop the test when the count is off, as the lines after it read the first link.
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].from, c.from);
        EXPECT_EQ(links[0].to, c.to);
        EXPECT_EQ(links[0].vertical, c.vertical);
        EXPECT_EQ(links[0].mid, (c.from + c.to) / 2);
        EXPECT_EQ(links[0].isTool, c.tool);
    }

    auto graph = pair(a, b, { 0, 0 }, { 1, 1 });
    // An edge with an end that has no position yields no link at all, rather than a wire drawn to
    // a default point.
    graph.positions.remove("b");
    EXPECT_TRUE(graph.links().empty());
}

TEST(TivaneCanvasGeometryTest, DisconnectUndoesRoutesAndOutputsOnly)
{
    auto snapshot = emptyMix();
    snapshot.devices = { test::outputDevice(20, "usb", "USB") };
    snapshot.channels.push_back(test::source("app.7", "Player", AppSource { 7 }));
    // This reference points into destinations, and the push_back further down may move the
    // elements. Everything that needs it, the two slot ids included, is therefore done before the
    // send is added.
    auto& main = snapshot.destinations[0];
    main.outputUIDs = { "usb" };
    main.chain = InsertChain({ test::insert("Trim"), test::insert("EQ") });
    // Plug-in node and edge ids hold the slot's id without braces and in upper case, so the
    // expected ids must be formed in the same way.
    const QString first = main.chain.slotList()[0].id.toString(QUuid::WithoutBraces).toUpper();
    const QString second = main.chain.slotList()[1].id.toString(QUuid::WithoutBraces).toUpper();
    auto send = test::sendDestination(1);
    send.outputUIDs = { "usb" };
    snapshot.destinations.push_back(send);
    snapshot.channels[0].destinationIDs.insert("send.1");
    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    std::map<QString, std::optional<Link::Disconnect>> byID;
    for (const auto& link : graph.links())
        byID[link.id] = link.disconnect;
    // Holds only if each edge produced a link and no two links share an id, as a shared id would
    // collapse into one map entry.
    EXPECT_EQ(byID.size(), graph.edges.size());

    // Channel and destination ids contain dots themselves, so the cases expect whole ids back:
    // "e.app.7.send.1" must give "app.7" and "send.1". Insert, empty rack and tool wires carry no
    // undo.
    const std::vector<std::pair<QString, std::optional<Link::Disconnect>>> cases {
        { "e.app.7.main", Link::Route { "app.7", "main" } },
        { "e.app.7.send.1", Link::Route { "app.7", "send.1" } },
        { "e.out.main.usb", Link::Output { "main", "usb" } }, // leaves Main's last insert
        { "e.out.send.1.usb", Link::Output { "send.1", "usb" } }, // leaves the send's rack
        { "e.plug.main." + first, std::nullopt },
        { "e.plug.main." + second, std::nullopt },
        { "e.rack.send.1", std::nullopt },
        { "t.clk.out.usb", std::nullopt },
        { "t.mtr", std::nullopt },
        { "t.rec", std::nullopt },
    };
    for (const auto& [id, expected] : cases) {
        ASSERT_TRUE(byID.count(id)) << id.toStdString();
        EXPECT_EQ(byID[id], expected) << id.toStdString();
    }
    // A wire whose ends are gone from the node list cannot be undone.
    EXPECT_FALSE(
        graph.disconnect(TivaneCanvasEdge { "e.x", "src.x", "bus.main", false, std::nullopt, std::nullopt }));
}

TEST(TivaneCanvasGeometryTest, LayoutsHaveStableRawValues)
{
    EXPECT_EQ(rawValue(TivaneCanvasLayout::flow), "flow");
    EXPECT_EQ(rawValue(TivaneCanvasLayout::rack), "rack");
    EXPECT_EQ(rawValue(TivaneCanvasLayout::hub), "hub");
    // Reading back is case sensitive: "hub" gives the layout, "Hub" gives none.
    EXPECT_EQ(tivaneCanvasLayoutFromRawValue("hub"), TivaneCanvasLayout::hub);
    EXPECT_FALSE(tivaneCanvasLayoutFromRawValue("Hub"));
    EXPECT_FALSE(tivaneCanvasLayoutFromRawValue(""));
}

} // namespace
} // namespace olbrix

namespace olbrix {
namespace {

// Main on the speakers, pinned where a click left each node; then the mix grows (a second
// output, a send, a source) and lays out again: no column covers a pinned one, pinned nodes stay,
// and nodes clear of every pin keep their layout places.
TEST(TivaneCanvasGeometryTest, AutoLayoutNeverPlacesANodeOverAPinnedOne)
{
    using test::emptyMix;
    using test::outputDevice;
    auto small = emptyMix();
    small.devices = { outputDevice(20, "spk", "Speakers", AudioTransport::Kind::builtIn),
        outputDevice(21, "usb", "USB") };
    small.destinations[0].outputUIDs = { "spk" };
    // Copied after the speakers are set, and from here on nodes are only added. Each node of the
    // small mix thus exists in the grown one too, which matters because build drops moved
    // positions of unknown ids.
    auto grown = small;
    grown.destinations[0].outputUIDs = { "spk", "usb" };
    auto send = test::sendDestination(1);
    send.outputUIDs = { "usb" };
    grown.destinations.push_back(send);
    grown.channels.push_back(test::source("sys", "System Mix", SystemMixSource {}));

    for (const auto layout :
        { TivaneCanvasLayout::flow, TivaneCanvasLayout::rack, TivaneCanvasLayout::hub }) {
        const auto before = TivaneCanvasGraph::build(small, layout);
        for (const auto& pinnedNode : before.nodes) {
            SCOPED_TRACE(QString("%1 pinned in %2").arg(pinnedNode.id, rawValue(layout)).toStdString());
            // Pins one node at a time, at the very place the small mix gave it, so that the grown
            // layout is likely to want that spot for something else.
            const TivaneCanvasPositions moved { { pinnedNode.id, before.positions.value(pinnedNode.id) } };
            const auto after = TivaneCanvasGraph::build(grown, layout, moved);
            // The same mix laid out with no pin tells where each node would have gone, and so
            // which ones had a reason to move.
            const auto free = TivaneCanvasGraph::build(grown, layout);
            const QRectF pin = TivaneCanvasPinning::footprint(moved.value(pinnedNode.id));
            EXPECT_EQ(after.positions.value(pinnedNode.id), moved.value(pinnedNode.id));
            for (const auto& node : after.nodes) {
                if (node.id == pinnedNode.id)
                    continue;
                const QRectF column = TivaneCanvasPinning::footprint(after.positions.value(node.id));
                EXPECT_FALSE(column.intersects(pin)) << node.id.toStdString();
                // A node whose own place does not touch the pin must not shift at all. One that
                // does touch it is checked above for being clear, not for an exact spot.
                if (!TivaneCanvasPinning::footprint(free.positions.value(node.id)).intersects(pin)) {
                    EXPECT_EQ(after.positions.value(node.id), free.positions.value(node.id))
                        << node.id.toStdString();
                }
            }
        }
    }
}

TEST(TivaneCanvasGeometryTest, APushedNodeTakesTheNearestFreePlaceAlongItsColumn)
{
    std::vector<TivaneCanvasNode> nodes;
    for (const char* id : { "pin", "a", "b" }) {
        TivaneCanvasNode node;
        node.id = id;
        nodes.push_back(node);
    }
    // Positions before the push, and where a has to end up; b and the pin are expected to stay
    // where they are.
    struct Case {
        const char* name;
        TivaneCanvasLayout layout;
        QPointF pin;
        QPointF a;
        QPointF b;
        QPointF expectedA;
    };
    // A push moves in whole steps of 158, along y in flow and along x in the rack. From y 50 the
    // first step gives 208; if b already stands there, the second gives 366. In the rack, 60 + 158
    // = 218. At 140 to the side, a is already clear and keeps its place.
    const Case cases[] = {
        { "down one step", TivaneCanvasLayout::flow, { 0, 0 }, { 0, 50 }, { 500, 0 }, { 0, 208 } },
        { "past a neighbour below, the pin above", TivaneCanvasLayout::flow, { 0, 0 }, { 0, 50 }, { 0, 208 },
            { 0, 366 } },
        { "right in the rack", TivaneCanvasLayout::rack, { 0, 0 }, { 60, 0 }, { 0, 500 }, { 218, 0 } },
        { "clear: untouched", TivaneCanvasLayout::hub, { 0, 0 }, { 140, 0 }, { 0, 500 }, { 140, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TivaneCanvasPositions positions { { "pin", c.pin }, { "a", c.a }, { "b", c.b } };
        // Changes the positions in place. The set names the ids that must hold still, and the
        // layout decides the direction of the push.
        TivaneCanvasPinning::keepClearOfPinned(positions, { "pin" }, nodes, c.layout);
        EXPECT_EQ(positions.value("a"), c.expectedA);
        EXPECT_EQ(positions.value("b"), c.b);
        EXPECT_EQ(positions.value("pin"), c.pin);
    }
}

} // namespace
} // namespace olbrix
