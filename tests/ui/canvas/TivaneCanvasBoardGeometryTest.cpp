/*
 * Checks the board's arithmetic with plain numbers and no widgets: fitting and zooming the view,
 * placing the empty mix's panel, and laying out wires, grid dots, level bars, ports and chips. A
 * view is a zoom and a pan, and a world point lands on the board at point * zoom + pan. Most tests
 * are tables of worked cases. The panel tests check rules instead, such as no overlap and a
 * readable zoom, because several placements could satisfy them.
 */
#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"

#include "CanvasSnapshotFixture.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/board/TivaneCanvasWireGeometry.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

namespace Board = TivaneCanvasBoardGeometry;
namespace Node = TivaneCanvasNodeGeometry;
namespace Wire = TivaneCanvasWireGeometry;

// Compares each coordinate on its own, so a failure shows whether x or y is off.
void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(TivaneCanvasBoardGeometryTest, FitCentresTheGraphWithinZoomLimits)
{
    struct Case {
        const char* name;
        QRectF bounds;
        QSizeF viewport;
        double zoom;
        QPointF pan;
    };
    // The first row leaves 24 points a side: (1000 - 48) / 2000 = 0.476, and pan y is (700 - 476)
    // / 2 = 112. In the second, 952 / 800 = 1.19 is capped at 1.05, so the graph is 840 wide with
    // 80 left over on each side; its left edge at -70 adds 73.5, which makes pan x 153.5.
    const Case cases[] = {
        { "large graph", { 0, 0, 2000, 1000 }, { 1000, 700 }, 0.476, { 24, 112 } },
        { "small graph capped", { -70, 0, 800, 500 }, { 1000, 700 }, 1.05, { 153.5, 87.5 } },
        { "huge graph floored", { 0, 0, 4000, 100 }, { 1000, 700 }, 0.4, { -300, 330 } },
        { "61 points is enough", { 0, 0, 100, 100 }, { 61, 61 }, 0.4, { 10.5, 10.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = Board::fit(c.bounds, c.viewport);
        ASSERT_TRUE(view);
        EXPECT_NEAR(view->zoom, c.zoom, 1e-9);
        expectNear(view->pan, c.pan);
    }
    EXPECT_EQ(Board::zoomPercent(1.05), "105%");
    EXPECT_EQ(Board::zoomPercent(0.476), "48%");
    EXPECT_EQ(Board::zoomPercent(0.905), "91%"); // halves away from zero

    // Both limits are exclusive: a viewport side of 60 or a graph side of 1 gives no view, while
    // 61 in the table above is enough.
    EXPECT_FALSE(Board::fit({ 0, 0, 100, 100 }, { 60, 500 }));
    EXPECT_FALSE(Board::fit({ 0, 0, 100, 100 }, { 500, 60 }));
    EXPECT_FALSE(Board::fit({ 0, 0, 1, 100 }, { 500, 500 }));
    EXPECT_FALSE(Board::fit({ 0, 0, 100, 1 }, { 500, 500 }));
}

// The empty mix's tiles beside its panel: fitted where there is room, never smaller than reads,
// and past the board's far side (never under the panel) where a small board has no room.
TEST(TivaneCanvasBoardGeometryTest, TheEmptyMixBesideItsPanelStaysReadable)
{
    struct Case {
        const char* name;
        QSizeF viewport;
        QSizeF panel;
        double zoom; // 0: only checked against the floor
    };
    const QRectF graph(0, 0, 900, 160);
    // Where the zoom is 0, the exact value is left open and just the range from readable to the
    // fit's maximum is checked.
    const Case cases[] = {
        { "a large board fits it", { 2400, 900 }, { 320, 260 }, Board::kFitMaxZoom },
        { "a 1024 x 640 screen's board", { 1000, 470 }, { 320, 260 }, 0 },
        { "a tiny board", { 400, 300 }, { 320, 260 }, Board::kReadableZoom },
        { "room for a zoom between", { 1500, 700 }, { 320, 260 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arranged = Board::fitBesidePanel(graph, c.viewport, c.panel);
        ASSERT_TRUE(arranged);
        const Board::View& view = arranged->view;
        EXPECT_GE(view.zoom, Board::kReadableZoom);
        EXPECT_LE(view.zoom, Board::kFitMaxZoom);
        if (c.zoom > 0) {
            EXPECT_DOUBLE_EQ(view.zoom, c.zoom);
        }
        const QRectF panel(arranged->panel, c.panel);
        // Mapping two opposite corners is enough, since a view scales and shifts but does not
        // rotate.
        const QRectF tiles(Board::toBoard(view, graph.topLeft()), Board::toBoard(view, graph.bottomRight()));
        // QRectF::intersects() is false for rectangles that merely share an edge, so the panel may
        // touch the tiles.
        EXPECT_FALSE(panel.intersects(tiles)) << "under the panel";
    }
}

// The room an empty mix's board asks for: given it, the panel and every tile lie whole on the board,
// at a zoom that reads; a board already large enough is asked for no more than it has.
TEST(TivaneCanvasBoardGeometryTest, TheRoomBesideThePanelShowsEveryTileReadable)
{
    struct Case {
        const char* name;
        QRectF graph;
        QSizeF panel;
        QSizeF board;
    };
    const Case cases[] = {
        { "a wide graph on a short board goes above", { 0, 0, 900, 160 }, { 320, 420 }, { 700, 300 } },
        { "a tall graph on a narrow board", { 0, 0, 300, 700 }, { 320, 420 }, { 400, 900 } },
        { "a graph with a send", { -40, -20, 640, 560 }, { 420, 440 }, { 560, 420 } },
        { "a board larger than it needs", { 0, 0, 640, 420 }, { 320, 260 }, { 2400, 1400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF room = Board::roomBesidePanel(c.graph, c.panel, c.board);
        // The larger of the two is taken for width and height separately, so a board is never made
        // smaller than it already is.
        const QSizeF given = room.expandedTo(c.board);
        const auto arranged = Board::fitBesidePanel(c.graph, given, c.panel);
        ASSERT_TRUE(arranged);
        const Board::View& view = arranged->view;
        EXPECT_GE(view.zoom, Board::kReadableZoom);
        const QRectF panel(arranged->panel, c.panel);
        const QRectF tiles(
            Board::toBoard(view, c.graph.topLeft()), Board::toBoard(view, c.graph.bottomRight()));
        const QRectF board(QPointF(0, 0), given);
        // contains() counts the edges as inside, so a tile flush with the board's edge passes.
        EXPECT_TRUE(board.contains(tiles)) << "a tile past the edge";
        EXPECT_TRUE(board.contains(panel)) << "the panel past the edge";
        EXPECT_FALSE(panel.intersects(tiles)) << "under the panel";
    }
    // With ample space the room asked for stays within the board's width, so no sideways scrolling
    // is needed.
    EXPECT_LE(Board::roomBesidePanel({ 0, 0, 640, 420 }, { 320, 260 }, { 2400, 1400 }).width(), 2400);
}

// The empty mix's panel in one column, or in two where one would not leave the graph room:
// on a board given at least the room asked for, the panel and every tile show, readable.
TEST(TivaneCanvasBoardGeometryTest, TheEmptyPanelTakesTwoColumnsWhereOneLeavesTooLittleRoom)
{
    // The empty mix's graph, and its panel with four buttons.
    const QRectF graph(-30, 180, 806, 422);
    // One column first, then two. The second column costs 568 - 352 = 216 points of width and
    // saves 249 - 207 = 42 of height.
    const Board::PanelSizes panels { { 352, 249 }, { 568, 207 } };
    struct Case {
        const char* name;
        QSizeF board;
        int columns;
    };
    // The first two boards differ in height alone: at 656 the 42 points saved decide for two
    // columns, at 900 one is enough. The third is 432 wide, less than the 568 that two columns
    // take.
    const Case cases[] = {
        { "the default window's board", { 752, 656 }, 2 },
        { "a tall board", { 752, 900 }, 1 },
        { "a board too narrow for two", { 432, 450 }, 1 },
        { "a wide short board", { 1300, 400 }, 1 },
        { "a short board", { 900, 380 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Board::panelColumns(graph, panels, c.board), c.columns);
        const QSizeF room = Board::roomBesideEitherPanel(graph, panels, c.board);
        const QSizeF given = room.expandedTo(c.board);
        // Chosen again for the enlarged board, because the added room can change which panel is
        // used. The size passed to the fit must match this choice.
        const int columns = Board::panelColumns(graph, panels, given);
        const QSizeF size = columns == 1 ? panels.oneColumn : panels.twoColumns;
        const auto arranged = Board::fitBesidePanel(graph, given, size);
        ASSERT_TRUE(arranged);
        EXPECT_GE(arranged->view.zoom, Board::kReadableZoom);
        const QRectF panel(arranged->panel, size);
        const QRectF tiles(Board::toBoard(arranged->view, graph.topLeft()),
            Board::toBoard(arranged->view, graph.bottomRight()));
        const QRectF board(QPointF(0, 0), given);
        EXPECT_TRUE(board.contains(tiles)) << "a tile past the edge";
        EXPECT_TRUE(board.contains(panel)) << "the panel past the edge";
        EXPECT_FALSE(panel.intersects(tiles)) << "under the panel";
    }
    // What the default window's board has is room enough: nothing scrolls.
    const QSizeF room = Board::roomBesideEitherPanel(graph, panels, { 752, 656 });
    EXPECT_LE(room.width(), 752);
    EXPECT_LE(room.height(), 656);
}

TEST(TivaneCanvasBoardGeometryTest, StepsKeepTheCentreAndMagnifyKeepsTheAnchor)
{
    const QSizeF viewport(800, 600);
    const QPointF centre(400, 300);
    const Board::View start { 0.5, QPointF(37, -12) };
    // The world point under the viewport's centre: (400 - 37) / 0.5 = 726 and (300 + 12) / 0.5 =
    // 624. Every step must leave it there.
    const QPointF world = Board::toWorld(start, centre);

    auto out = Board::stepZoom(start, -Board::kZoomStep, viewport);
    EXPECT_NEAR(out.zoom, 0.4, 1e-12);
    expectNear(Board::toBoard(out, world), centre);
    // Already at the lowest zoom, another step out must change nothing, the pan included;
    // otherwise the board would creep at the limit.
    const auto again = Board::stepZoom(out, -Board::kZoomStep, viewport);
    EXPECT_NEAR(again.zoom, 0.4, 1e-12);
    expectNear(again.pan, out.pan);

    // A step is 0.15, as the next two lines show: 1.05 goes to 1.2 or 0.9. Here 1.7 would reach
    // 1.85 and stops at 1.8.
    EXPECT_NEAR(Board::stepZoom({ 1.7, {} }, Board::kZoomStep, viewport).zoom, 1.8, 1e-12);
    EXPECT_NEAR(Board::stepZoom({ 1.05, {} }, Board::kZoomStep, viewport).zoom, 1.2, 1e-12);
    EXPECT_NEAR(Board::stepZoom({ 1.05, {} }, -Board::kZoomStep, viewport).zoom, 0.9, 1e-12);

    // Starting from zoom 1, the factor is also the wanted zoom, so the expected value is just the
    // factor clamped to 0.4 and 1.8.
    const Board::View base { 1.0, QPointF(-20, 40) };
    const QPointF anchor(250, 180);
    // (250 + 20, 180 - 40) = (270, 140). At 1.5 the pan must become (-155, -30) to keep that point
    // under the anchor.
    const QPointF under = Board::toWorld(base, anchor);
    for (const double m : { 1.2, 1.5, 3.0, 10.0, 0.1 }) {
        SCOPED_TRACE(m);
        const auto view = Board::magnify(base, m, anchor);
        EXPECT_NEAR(view.zoom, std::clamp(m, 0.4, 1.8), 1e-12);
        // Holds for the clamped factors too: the pan has to follow the zoom reached, not the one
        // asked for.
        expectNear(Board::toBoard(view, under), anchor, 1e-9);
    }
    EXPECT_NEAR(Board::magnify(base, 10, anchor).zoom, 1.8, 1e-12);
}

TEST(TivaneCanvasBoardGeometryTest, FitKeyChangesWithNodesAndDirectionOnly)
{
    const auto flow = TivaneCanvasGraph::build(test::emptyMix(), TivaneCanvasLayout::flow);
    const auto hub = TivaneCanvasGraph::build(test::emptyMix(), TivaneCanvasLayout::hub);
    const auto rack = TivaneCanvasGraph::build(test::emptyMix(), TivaneCanvasLayout::rack);
    // The key is the node ids in order, joined by bars, then #h for a horizontal layout or #v for
    // a vertical one. Flow and hub have the same nodes and direction here, so they share a key.
    EXPECT_EQ(Board::fitKey(flow), "bus.main|rack.main|clk|mtr|rec#h");
    EXPECT_EQ(Board::fitKey(hub), Board::fitKey(flow));
    EXPECT_EQ(Board::fitKey(rack), "bus.main|rack.main|clk|mtr|rec#v");
    // The clock node is placed by hand far away. Positions are not part of the key, so moving a
    // node does not change it.
    const auto moved = TivaneCanvasGraph::build(
        test::emptyMix(), TivaneCanvasLayout::flow, { { "clk", QPointF(900, 900) } });
    EXPECT_EQ(Board::fitKey(moved), Board::fitKey(flow));
}

TEST(TivaneCanvasBoardGeometryTest, WireControlPoints)
{
    struct Case {
        QPointF from, to;
        bool vertical;
        QPointF first, second;
    };
    // Across, the control points sit 0.45 of the distance from their ends, but at least 45: 200
    // apart gives 90, and 20 apart gives 45 where 9 would be too little. Down, it is half the
    // distance and at least 40: 300 gives 150, 50 gives 40.
    const Case cases[] = {
        { { 0, 0 }, { 20, 0 }, false, { 45, 0 }, { -25, 0 } },
        { { 0, 0 }, { 200, 0 }, false, { 90, 0 }, { 110, 0 } },
        { { 200, 0 }, { 0, 10 }, false, { 290, 0 }, { -90, 10 } }, // backwards: an S-bend
        { { 0, 0 }, { 0, 300 }, true, { 0, 150 }, { 0, 150 } },
        { { 0, 0 }, { 0, 50 }, true, { 0, 40 }, { 0, 10 } },
    };
    for (const auto& c : cases) {
        const auto got = Wire::controls(c.from, c.to, c.vertical);
        expectNear(got.first, c.first);
        expectNear(got.second, c.second);
        const auto path = Wire::path(c.from, c.to, c.vertical);
        // A move and one cubic curve, which QPainterPath stores as four elements; the last is the
        // end point.
        EXPECT_EQ(path.elementCount(), 4);
        expectNear(path.elementAt(3), c.to);
    }
}

TEST(TivaneCanvasBoardGeometryTest, GridDotsFollowZoomAndPan)
{
    // At a zoom of 0.5 or less there is no grid at all; just above it the dots return.
    EXPECT_FALSE(Wire::grid(0.5, {}));
    EXPECT_FALSE(Wire::grid(0.3, {}));
    const auto fine = Wire::grid(0.51, {});
    ASSERT_TRUE(fine);
    // Dots are 22 world points apart, so 22 * 0.51 = 11.22 on the board.
    EXPECT_NEAR(fine->spacing, 11.22, 1e-9);
    expectNear(fine->first, { 0, 0 });

    const auto panned = Wire::grid(1, { -30, 50 });
    ASSERT_TRUE(panned);
    // The first dot lies at or just before the board's corner, less than one spacing away. With 22
    // between dots, -30 + 22 = -8 and 50 - 66 = -16.
    expectNear(panned->first, { -8, -16 });
    // A pan of whole spacings puts a dot on the corner itself, not a full step before it.
    const auto exact = Wire::grid(1, { 44, -22 });
    expectNear(exact->first, { 0, 0 });
}

TEST(TivaneCanvasBoardGeometryTest, LevelBarWidthAndColour)
{
    struct Case {
        float peak;
        double width;
        bool hot;
    };
    // The full bar is 56 wide: 0.95 * 56 = 53.2. Peaks over 1 stop at 56, and low, zero or
    // negative ones keep a stub of 2, as 0.01 * 56 = 0.56 would hardly show. The bar turns hot
    // above 0.95, not at it.
    const Case cases[] = {
        { 0.96f, 53.76, true },
        { 0.95f, 53.2, false },
        { 1.7f, 56, true },
        { 0.0f, 2, false },
        { -1.0f, 2, false },
        { 0.01f, 2, false },
    };
    for (const auto& c : cases) {
        const auto bar = Node::levelBar(c.peak);
        // The tolerance is loose because the peak is a float: 0.96f is not exactly 0.96.
        EXPECT_NEAR(bar.width, c.width, 1e-5) << c.peak;
        EXPECT_EQ(bar.hot, c.hot) << c.peak;
    }
}

TEST(TivaneCanvasBoardGeometryTest, TilePortsAndDropTargets)
{
    const QPointF p(100, 200);
    // The tile is 76 square and starts 28 in from the node's left, which centres it in a column
    // 132 wide. The top and bottom ports thus sit at 100 + 66 = 166.
    EXPECT_EQ(Node::tileRect(p), QRectF(128, 200, 76, 76));
    EXPECT_EQ(Node::portCentre(p, Node::Port::left), QPointF(128, 238));
    EXPECT_EQ(Node::portCentre(p, Node::Port::right), QPointF(204, 238));
    EXPECT_EQ(Node::portCentre(p, Node::Port::top), QPointF(166, 200));
    EXPECT_EQ(Node::portCentre(p, Node::Port::bottom), QPointF(166, 276));
    // The port is 12 square around its centre: 128 - 6 = 122 and 238 - 6 = 232.
    EXPECT_EQ(Node::portRect(p, Node::Port::left), QRectF(122, 232, 12, 12));

    TivaneCanvasGraph graph;
    TivaneCanvasNode a;
    a.id = "a";
    TivaneCanvasNode b;
    b.id = "b";
    // The result points into this vector, so the nodes must stay unchanged while a target is in
    // use.
    graph.nodes = { a, b };
    graph.positions = { { "a", QPointF(0, 0) }, { "b", QPointF(100, 50) } };

    EXPECT_EQ(Node::dropTarget(graph, { -10, 38 }, std::nullopt), &graph.nodes[0]); // 10 left of the column
    EXPECT_EQ(Node::dropTarget(graph, { 66, -15 }, std::nullopt), &graph.nodes[0]);
    EXPECT_EQ(Node::dropTarget(graph, { 66, 100 }, "b"), nullptr); // 100 below the top
    // Three points further left than the first check, and already out of reach.
    EXPECT_EQ(Node::dropTarget(graph, { -13, 38 }, std::nullopt), nullptr);
    EXPECT_EQ(Node::dropTarget(graph, { 110, 60 }, std::nullopt), &graph.nodes[0]); // overlap: earlier wins
    // The last argument names a node to pass over, so the drag's own node cannot be its target;
    // the overlapped one behind it is found instead.
    EXPECT_EQ(Node::dropTarget(graph, { 110, 60 }, "a"), &graph.nodes[1]);
    EXPECT_EQ(Node::dropTarget(graph, { 110, 60 }, "b"), &graph.nodes[0]);
}

TEST(TivaneCanvasBoardGeometryTest, ChipItemsLineUpCentredOnTheMidPoint)
{
    // 19 + 5 + 40 + 5 + 19 = 88 points, centred on the lone button's place.
    const auto all = Wire::chip({ 100, 50 }, true, QSizeF(40, 15), true);
    // The middle is 100.5, as the lone button below spans 91 to 110. So the row starts at 100.5 -
    // 44 = 56.5, the latency at 56.5 + 19 + 5 = 80.5 and the last button at 80.5 + 40 + 5 = 125.5.
    EXPECT_EQ(all.insert, QRectF(56.5, 41, 19, 19));
    EXPECT_EQ(all.latency, QRectF(80.5, 43, 40, 15));
    EXPECT_EQ(all.disconnect, QRectF(125.5, 41, 19, 19));
    const auto output = Wire::chip({ 100, 50 }, false, QSizeF(40, 15), true);
    // Without the insert button the row is 40 + 5 + 19 = 64 wide and is centred afresh: 100.5 - 32
    // = 68.5. No gap is kept for the absent item.
    EXPECT_EQ(output.latency, QRectF(68.5, 43, 40, 15));
    EXPECT_EQ(output.disconnect, QRectF(113.5, 41, 19, 19));

    const auto plain = Wire::chip({ 100, 50 }, false, std::nullopt, true);
    EXPECT_FALSE(plain.insert);
    EXPECT_EQ(plain.disconnect, QRectF(91, 41, 19, 19));
    // With no item asked for, the chip is empty and there is nothing to draw or hit.
    EXPECT_TRUE(Wire::chip({ 0, 0 }, false, std::nullopt, false).isEmpty());

    // The limit is exclusive: exactly 8 does not warn.
    EXPECT_FALSE(Wire::latencyWarns(8.0));
    EXPECT_TRUE(Wire::latencyWarns(8.1));
}

} // namespace
} // namespace olbrix
