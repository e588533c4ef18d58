/*
 * Checks what must be repainted when the canvas goes from one graph to another, and how far a
 * node's paint reaches. The first two tests build a graph from a snapshot, build a second one
 * after a change, and compare changedNodes' answer with the expected one. A change inside a node
 * is answered with node IDs, while a node or wire that appears, a node that goes or moves, and a
 * new layout are answered with nullopt. The last test holds paintedRect against the geometry of
 * the parts around a tile.
 */
#include "ui/canvas/board/TivaneCanvasDamage.h"

#include "CanvasSnapshotFixture.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/graph/TivaneCanvasSnapshot.h"

#include <functional>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using test::emptyMix;
using test::insert;
using test::outputDevice;
using test::sendDestination;
using test::source;

// Two sources, a send and an output: what each case changes of it.
TivaneCanvasSnapshot mix()
{
    auto snapshot = emptyMix();
    snapshot.channels.push_back(source("app.7", "Player", AppSource { 7 }));
    snapshot.channels.push_back(source("dev.3", "Line In", InputDeviceSource { 3 }));
    snapshot.destinations.push_back(sendDestination(1));
    // Only the first destination gets the output, not the send. The insert case below reaches for
    // destinations[1], so the order here matters.
    snapshot.destinations.front().outputUIDs = { QStringLiteral("usb") };
    snapshot.devices = { outputDevice(5, "usb", "USB Audio") };
    return snapshot;
}

TEST(TivaneCanvasDamageTest, OnlyTheNodesWhoseContentsChangedRepaint)
{
    struct Case {
        const char* name;
        std::function<void(TivaneCanvasSnapshot&)> change;
        // An empty list and nullopt are opposites: the first repaints nothing, the second repaints
        // everything.
        std::optional<QStringList> repainted;
    };
    const Case cases[] = {
        { "nothing", [](TivaneCanvasSnapshot&) {}, QStringList {} },
        { "a fader step", [](TivaneCanvasSnapshot& s) { s.channels[0].gain = 0.5f; },
            QStringList { "src.app.7" } },
        { "two sources' gains",
            [](TivaneCanvasSnapshot& s) {
                // The lists are compared in order, so the IDs must come out in channel order,
                // src.app.7 before src.dev.3.
                s.channels[0].gain = 0.5f;
                s.channels[1].gain = 0.25f;
            },
            QStringList { "src.app.7", "src.dev.3" } },
        { "a source renamed", [](TivaneCanvasSnapshot& s) { s.channels[1].name = "Mic"; },
            QStringList { "src.dev.3" } },
        { "a source came",
            [](TivaneCanvasSnapshot& s) {
                // The new source has a node in one graph only, so the answer is nullopt and not
                // the new node's ID.
                s.channels.push_back(source("sys", "System Mix", SystemMixSource {}));
            },
            std::nullopt },
        { "a source went", [](TivaneCanvasSnapshot& s) { s.channels.pop_back(); }, std::nullopt },
        { "a route added (a wire)",
            [](TivaneCanvasSnapshot& s) { s.channels[0].destinationIDs.insert("send.1"); }, std::nullopt },
        { "an insert added (a node)",
            [](TivaneCanvasSnapshot& s) { s.destinations[1].chain.append(insert("EQ")); }, std::nullopt },
    };
    const auto before = TivaneCanvasGraph::build(mix(), TivaneCanvasLayout::flow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh mix, so that no change leaks into the next case and the one
        // shared before graph stays valid for all of them.
        auto snapshot = mix();
        c.change(snapshot);
        const auto after = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
        EXPECT_EQ(TivaneCanvasDamage::changedNodes(before, after), c.repainted);
    }
}

TEST(TivaneCanvasDamageTest, AMovedNodeOrAnotherLayoutRepaintsEverything)
{
    const auto before = TivaneCanvasGraph::build(mix(), TivaneCanvasLayout::flow);
    // Both graphs come from equal snapshots and only the placed position differs. One moved node
    // still gives nullopt, not a list with that node in it.
    const auto moved = TivaneCanvasGraph::build(
        mix(), TivaneCanvasLayout::flow, { { QStringLiteral("src.app.7"), QPointF(500, 500) } });
    EXPECT_EQ(TivaneCanvasDamage::changedNodes(before, moved), std::nullopt);
    const auto rack = TivaneCanvasGraph::build(mix(), TivaneCanvasLayout::rack);
    EXPECT_EQ(TivaneCanvasDamage::changedNodes(before, rack), std::nullopt);
}

TEST(TivaneCanvasDamageTest, ATileRepaintsWhatStandsOutOfItsColumn)
{
    const QPointF position(100, 40);
    const QRectF painted = TivaneCanvasDamage::paintedRect(position);
    EXPECT_TRUE(painted.contains(TivaneCanvasNodeGeometry::columnRect(position)));
    for (const auto port : TivaneCanvasNodeGeometry::allPorts)
        EXPECT_TRUE(painted.contains(TivaneCanvasNodeGeometry::portRect(position, port)));
    // The warning mark sits 9 points out from the tile's corner; a selected tile's shadow 16.
    const QRectF tile = TivaneCanvasNodeGeometry::tileRect(position);
    // The wider reach decides: a rect that holds 16 points on every side also holds the mark at 9.
    EXPECT_TRUE(painted.contains(tile.adjusted(-16, -16, 16, 16)));
}

} // namespace
} // namespace olbrix
