/*
 * Tests the board on its own, with no mix behind it: a hand-made snapshot is built into a graph,
 * handed to the board, and synthetic mouse, gesture and help events are sent to it. Results are
 * read from the state shared with the board (selection, pinned positions, pan and zoom), from the
 * lists that record what the board asked for, and from its picture. Because requests are only
 * recorded, the snapshot changes just where a test changes it, and such a change reaches the board
 * with the next render(). Points are kept in world coordinates and turned into board points right
 * before an event is sent.
 */
#include "ui/canvas/board/TivaneCanvasBoard.h"

#include "CanvasSnapshotFixture.h"
#include "ui/canvas/TivaneCanvasState.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/board/TivaneCanvasDamage.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/board/TivaneCanvasZoomControls.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

namespace NodeGeometry = TivaneCanvasNodeGeometry;
using BoardPort = NodeGeometry::Port;

// A board over a mix of one application feeding Main, a send with an empty rack playing to
// the USB interface at 11.6 ms, and Main on the speakers; what the board asks of the mix is
// recorded instead of done.
class TivaneCanvasBoardTest : public ::testing::Test {
protected:
    // Builds the snapshot first, then the board, and sizes the board before the first render so
    // that the graph is fitted to 1000 × 700. Tests rely on that size and on the view being fitted
    // at the start.
    void SetUp() override
    {
        snapshot = test::emptyMix();
        snapshot.devices
            = { test::outputDevice(20, "usb", "USB"), test::outputDevice(21, "spk", "Speakers") };
        // The channel "app.7" appears in the graph as node "src.app.7", while recorded patches
        // name it without the prefix.
        snapshot.channels.push_back(test::source("app.7", "Player", AppSource { 7 }));
        snapshot.destinations[0].outputUIDs = { "spk" };
        auto send = test::sendDestination(1);
        send.outputUIDs = { "usb" };
        snapshot.destinations.push_back(send);
        // Latency is given per destination. Main has none here, so only the send's output wire
        // carries a label.
        snapshot.latencyMs = { { "send.1", 11.6 } };

        TivaneCanvasBoard::Actions actions;
        // Each action just stores its arguments, so a test can check both that a request was made
        // and how many there were.
        actions.patch = [this](const TivaneCanvasPatching::Action& action) { patches.push_back(action); };
        actions.disconnect
            = [this](const TivaneCanvasGraph::Link::Disconnect& cut) { disconnects.push_back(cut); };
        actions.requestPlugin = [this](const QString& id) { pluginRequests << id; };
        actions.addSystemMix = [this] { ++systemMixAdds; };
        actions.addApp = [this](std::uint32_t id) { appAdds.push_back(id); };
        // The board works on the fixture's own state: tests read what it writes there, and may set
        // values there themselves.
        board = std::make_unique<TivaneCanvasBoard>(state, actions);
        // Moving a node only changes state.moved. This render builds the graph again from it;
        // without it position() would go on giving the old place during and after a drag.
        QObject::connect(board.get(), &TivaneCanvasBoard::movedChanged, [this] { render(); });
        board->resize(1000, 700);
        render();
        board->show();
    }

    // What the root does after a change: build the graph again and hand it over.
    void render(bool engaged = false, bool empty = false, std::vector<TivaneCanvasEmptyState::App> apps = {})
    {
        // Layout and pinned positions come from the state and the rest from the snapshot, so a
        // change to either shows only after this call.
        board->render(TivaneCanvasGraph::build(snapshot, state.layout, state.moved), engaged, empty, apps);
    }

    // Rounds to whole pixels, so a distance measured through mouse events can be off by a fraction
    // of a point.
    QPoint boardPoint(QPointF world) const { return board->toBoard(world).toPoint(); }
    QPointF position(const QString& id) const { return board->graph().positions.value(id); }
    QPoint portOf(const QString& id, BoardPort port) const
    {
        return boardPoint(NodeGeometry::portCentre(position(id), port));
    }
    // Where a node's tile and titles are drawn, in board points.
    QRect boardRect(const QString& id) const
    {
        const QRectF world = TivaneCanvasDamage::paintedRect(position(id));
        // Grows to whole pixels, so no partly covered edge of the tile is left out of a
        // comparison.
        return QRectF(board->toBoard(world.topLeft()), board->toBoard(world.bottomRight())).toAlignedRect();
    }
    QPoint tileOf(const QString& id) const
    {
        return boardPoint(NodeGeometry::tileRect(position(id)).center());
    }

    // A press, moves in small steps and a release, as a hand would drag.
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        // With 8 steps a drag of (90, 45) first moves by (11, 6), and its last move lands on `to`,
        // so the release adds no travel.
        QTest::mousePress(board.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(board.get(), from + (to - from) * i / steps);
        QTest::mouseRelease(board.get(), Qt::LeftButton, {}, to);
    }

    // Sends one native gesture event straight to the board. For a zoom, `value` is the step
    // relative to the present scale, 0.25 meaning a quarter larger; the begin and end events leave
    // it at 0.
    void gesture(Qt::NativeGestureType type, QPointF at, double value = 0)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
            board->mapToGlobal(at), value, QPointF());
        QCoreApplication::sendEvent(board.get(), &event);
    }

    // Changed freely by the tests; the board sees a change only through render().
    TivaneCanvasSnapshot snapshot;
    TivaneCanvasState state;
    // Declared after the state it works on, so it is destroyed before it.
    std::unique_ptr<TivaneCanvasBoard> board;
    // Requests in the order they came. They are never cleared, so tests compare running totals.
    std::vector<TivaneCanvasPatching::Action> patches;
    std::vector<TivaneCanvasGraph::Link::Disconnect> disconnects;
    QStringList pluginRequests;
    int systemMixAdds = 0;
    std::vector<std::uint32_t> appAdds;
};

// A press pins a node where it stands even if it never travels, and a click on empty board clears
// the selection but not the pin.
TEST_F(TivaneCanvasBoardTest, APressSelectsAndPinsAClickOnEmptyBoardDeselects)
{
    const QPointF before = position("bus.main");
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, tileOf("bus.main"));
    EXPECT_EQ(state.selectedID, "bus.main");
    EXPECT_EQ(state.moved.value("bus.main"), before);

    QTest::mouseClick(board.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(state.selectedID);
    EXPECT_EQ(state.moved.size(), 1); // the pin stays until Tidy

    // A click on a wire acts on the board.
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, tileOf("src.app.7"));
    // The source was selected just above, so the click on the wire has a selection to clear.
    const auto links = board->graph().links();
    const auto wire = std::find_if(links.begin(), links.end(), [](const auto& l) { return l.id == "t.mtr"; });
    ASSERT_NE(wire, links.end());
    // A twentieth of the way along, well away from the mid point where a wire's buttons stand.
    QTest::mouseClick(
        board.get(), Qt::LeftButton, {}, boardPoint(wire->from + (wire->to - wire->from) * 0.05));
    EXPECT_FALSE(state.selectedID);
}

// The board keeps what it drew: each change to the mix must still show, whether it redraws the
// whole board or only the tiles it touched, as a board drawing it afresh shows it.
TEST_F(TivaneCanvasBoardTest, AKeptPictureShowsEveryChangeAsAFreshBoardDrawsIt)
{
    // Draws the snapshot on a second board of the same size with a state of its own. The pictures
    // can match only while the fixture's state still has its starting layout, view, pins and
    // selection, so this test makes no gestures.
    const auto fresh = [&](bool engaged) {
        TivaneCanvasState own;
        TivaneCanvasBoard other(own, {});
        other.resize(board->size());
        other.render(TivaneCanvasGraph::build(snapshot, own.layout, own.moved), engaged, false);
        other.show();
        return other.image();
    };
    const QImage first = board->image();
    ASSERT_TRUE(first == fresh(false));
    board->update(); // as a window closing over it asks
    EXPECT_TRUE(board->image() == first);

    // The renamed source keeps its place, so one rectangle serves for the pictures before and
    // after.
    const QRect tile = boardRect("src.app.7");
    snapshot.channels[0].name = QStringLiteral("Radio"); // one tile's title
    render();
    const QImage renamed = board->image();
    // The first check proves that the tile was redrawn at all, the second that nothing else on the
    // board differs from a fresh drawing.
    EXPECT_FALSE(renamed.copy(tile) == first.copy(tile));
    EXPECT_TRUE(renamed == fresh(false));

    render(true); // every wire lights
    EXPECT_TRUE(board->image() == fresh(true));
}

// Mouse travel is in board points and positions are in world points, so the travel is divided by
// the zoom: at a zoom of 0.5, 90 points on the board would be 180 in the world. The tolerance of
// 1.5 covers rounding to pixels.
TEST_F(TivaneCanvasBoardTest, DraggingANodeMovesItInWorldPointsAndNeverRefits)
{
    const auto view = board->view();
    const QPointF before = position("rack.send.1");
    drag(tileOf("rack.send.1"), tileOf("rack.send.1") + QPoint(90, 45));
    EXPECT_EQ(state.selectedID, "rack.send.1");
    const QPointF moved = state.moved.value("rack.send.1");
    EXPECT_NEAR(moved.x() - before.x(), 90 / view.zoom, 1.5);
    EXPECT_NEAR(moved.y() - before.y(), 45 / view.zoom, 1.5);
    // The graph agrees with the pin because movedChanged has already led to a render.
    EXPECT_EQ(position("rack.send.1"), moved);
    EXPECT_EQ(board->view(), view);
}

// A drag that starts on a port makes a patch instead of moving the node. What is patched depends
// on the pair of nodes and not on the direction of the drag, and a pair that cannot be joined
// gives no request.
TEST_F(TivaneCanvasBoardTest, APortDragPatchesTheNodeItIsDroppedOn)
{
    drag(portOf("src.app.7", BoardPort::right), tileOf("bus.send.1"));
    ASSERT_EQ(patches.size(), 1u);
    // The request carries the ids of channel and destination, without the "src." and "bus." of the
    // nodes.
    EXPECT_EQ(
        patches[0], TivaneCanvasPatching::Action(TivaneCanvasPatching::ToggleRoute { "app.7", "send.1" }));
    EXPECT_EQ(state.selectedID, "bus.send.1");
    EXPECT_FALSE(board->link());
    EXPECT_TRUE(state.moved.isEmpty()); // the port's drag, not the node's

    // From the bus back onto the source does the same; an output onto a rack patches the output.
    drag(portOf("bus.send.1", BoardPort::left), tileOf("src.app.7"));
    drag(portOf("out.spk", BoardPort::top), tileOf("rack.send.1"));
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(
        patches[1], TivaneCanvasPatching::Action(TivaneCanvasPatching::ToggleRoute { "app.7", "send.1" }));
    // An output is patched to the destination behind the rack, with the destination named first.
    EXPECT_EQ(
        patches[2], TivaneCanvasPatching::Action(TivaneCanvasPatching::ToggleOutput { "send.1", "spk" }));
    EXPECT_EQ(state.selectedID, "rack.send.1");

    // Onto empty board, onto itself, or onto a node it cannot join: nothing, selection kept.
    drag(portOf("src.app.7", BoardPort::right), QPoint(990, 10));
    drag(portOf("src.app.7", BoardPort::bottom), tileOf("src.app.7"));
    // A source reaches an output only through a destination, so this pair makes no patch.
    drag(portOf("src.app.7", BoardPort::right), tileOf("out.usb"));
    EXPECT_EQ(patches.size(), 3u);
    EXPECT_EQ(state.selectedID, "rack.send.1");
}

// Follows one port drag event by event: too short to count, then a rubber band, then the patch on
// release.
TEST_F(TivaneCanvasBoardTest, APortPatchesOnlyAfterTwoWorldPointsAndShowsItsRubberBand)
{
    const QPoint port = portOf("src.app.7", BoardPort::right);
    QTest::mousePress(board.get(), Qt::LeftButton, {}, port);
    // The threshold is in world points, so the zoom matters. At 0.8 one pixel is 1.25 world points
    // and too little, while four pixels are 5 and enough; the fitted zoom has to stay above 0.5
    // for the single pixel to fall short.
    QTest::mouseMove(board.get(), port + QPoint(1, 0));
    EXPECT_FALSE(board->link());
    QTest::mouseMove(board.get(), port + QPoint(4, 0));
    ASSERT_TRUE(board->link());
    // The band is held as the id of the node it starts from and its loose end in world points.
    EXPECT_EQ(board->link()->first, "src.app.7");
    QTest::mouseMove(board.get(), tileOf("bus.main"));
    // Both sides convert the same whole pixel, so no rounding comes between them and the tolerance
    // can be tiny.
    EXPECT_NEAR(board->link()->second.x(), board->toWorld(tileOf("bus.main")).x(), 1e-9);
    QTest::mouseRelease(board.get(), Qt::LeftButton, {}, tileOf("bus.main"));
    EXPECT_FALSE(board->link());
    EXPECT_EQ(patches.size(), 1u);

    // A press on a port that never travels is a press on its node.
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, portOf("out.usb", BoardPort::left));
    EXPECT_EQ(state.selectedID, "out.usb");
    EXPECT_EQ(patches.size(), 1u);
}

// Clicks the controls along three kinds of wire: the + into a rack, the × of a route and the × of
// an output. Cuts are recorded and not carried out, so the links read at the start stay good to
// the end.
TEST_F(TivaneCanvasBoardTest, WireControlsInsertAndDisconnect)
{
    const auto links = board->graph().links();
    // The id must be in the graph, since the result is used as found.
    const auto find = [&](const QString& id) {
        return *std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.id == id; });
    };
    // The first button is centred on the mid point: + where the wire leads into a chain.
    const auto rackWire = find("e.rack.send.1");
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, boardPoint(rackWire.mid));
    EXPECT_EQ(pluginRequests, QStringList({ "send.1" }));

    const auto route = find("e.app.7.main");
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, boardPoint(route.mid));
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0],
        TivaneCanvasGraph::Link::Disconnect(TivaneCanvasGraph::Link::Route { "app.7", "main" }));

    // An output wire: the latency label takes no click (it acts on the board)…
    const auto output = find("e.out.send.1.usb");
    const QSizeF label = TivaneCanvasBoardPainter::latencyLabelSize("11.6 ms");
    // The arguments ask for a chip without a +, with a label of this size and with a ×, as the
    // board lays it out for this wire.
    const auto chip = TivaneCanvasWireGeometry::chip(output.mid, false, label, true);
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, boardPoint(chip.latency->center()));
    EXPECT_EQ(disconnects.size(), 1u);
    EXPECT_FALSE(state.selectedID);
    // …and without latency its × sits on the mid point.
    snapshot.latencyMs.clear();
    // Dropping the latency changes no node, so neither the graph's places nor the view move, and
    // the mid point read earlier still holds.
    render();
    QTest::mouseClick(board.get(), Qt::LeftButton, {}, boardPoint(output.mid));
    ASSERT_EQ(disconnects.size(), 2u);
    EXPECT_EQ(disconnects[1],
        TivaneCanvasGraph::Link::Disconnect(TivaneCanvasGraph::Link::Output { "send.1", "usb" }));
}

// Pixels of the output colour's hue inside `rect` (board points) of the board's picture.
int reddish(TivaneCanvasBoard& board, QRectF rect)
{
    // One picture for the whole count, read at board coordinates, so `rect` has to lie within the
    // board.
    const QImage image = board.image();
    int count = 0;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red must be above 120 and lead green by more than 60: (200, 100, 80) counts, while a
            // grey such as (200, 200, 200) does not.
            if (c.red() > c.green() + 60 && c.red() > 120)
                ++count;
        }
    return count;
}

TEST_F(TivaneCanvasBoardTest, LatencyLabelsWarnAboveEightMilliseconds)
{
    // Worked out again for each render, since the label is as wide as its text.
    const auto labelRect = [&] {
        const auto links = board->graph().links();
        const auto output = *std::find_if(
            links.begin(), links.end(), [](const auto& l) { return l.id == "e.out.send.1.usb"; });
        const QSizeF label = TivaneCanvasBoardPainter::latencyLabelSize(
            TivaneCanvasBoardPainter::latencyText(*output.latency));
        const auto chip = TivaneCanvasWireGeometry::chip(output.mid, false, label, true);
        // Two points are trimmed from each side to keep to the label's inside and away from its
        // edge.
        const QRectF world = chip.latency->adjusted(2, 2, -2, -2);
        return QRectF(board->toBoard(world.topLeft()), board->toBoard(world.bottomRight()));
    };
    // Exactly 8.0 is still normal and 8.1 is already a warning, which pins the limit as "above"
    // and not "from".
    snapshot.latencyMs = { { "send.1", 8.0 } };
    render();
    EXPECT_EQ(reddish(*board, labelRect()), 0);
    snapshot.latencyMs = { { "send.1", 8.1 } };
    render();
    EXPECT_GT(reddish(*board, labelRect()), 5);
}

// A move of one point leaves the pan as it was. Once past the threshold, the pan takes the whole
// way from the press, (540, 30) less (500, 10), so the points spent reaching the threshold are not
// lost.
TEST_F(TivaneCanvasBoardTest, EmptyBoardPansAfterTwoPoints)
{
    const QPointF pan = state.pan;
    QTest::mousePress(board.get(), Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseMove(board.get(), QPoint(501, 10));
    EXPECT_EQ(state.pan, pan);
    QTest::mouseMove(board.get(), QPoint(540, 30));
    QTest::mouseRelease(board.get(), Qt::LeftButton, {}, QPoint(540, 30));
    EXPECT_EQ(state.pan, pan + QPointF(40, 20));
}

TEST_F(TivaneCanvasBoardTest, PinchMultipliesItsStepsAroundWhereItBegan)
{
    // Starts from a round zoom so that the products below are easy to follow. Handing back the
    // same graph brings no new nodes, so it does not fit again and undo the value.
    state.zoom = 1;
    board->render(board->graph(), false, false);
    const QPointF anchor(300, 200);
    // The world point under the anchor; it has to stay under it for the whole gesture.
    const QPointF under = board->toWorld(anchor);
    gesture(Qt::BeginNativeGesture, anchor);
    gesture(Qt::ZoomNativeGesture, anchor, 0.25);
    // Steps multiply: 1 × 1.25 is 1.25, and the next step of 0.2 makes it 1.25 × 1.2 = 1.5, where
    // adding would give 1.45.
    EXPECT_NEAR(state.zoom, 1.25, 1e-9);
    gesture(Qt::ZoomNativeGesture, QPointF(320, 230), 0.2); // the anchor stays where it began
    EXPECT_NEAR(state.zoom, 1.5, 1e-9);
    EXPECT_NEAR(board->toBoard(under).x(), anchor.x(), 1e-6);
    EXPECT_NEAR(board->toBoard(under).y(), anchor.y(), 1e-6);
    // Ten doublings from 1.5 would pass 1500, so the zoom is held at its upper limit of 1.8. The
    // anchor must hold there too, which means the pan has to follow the limited zoom and not the
    // one asked for.
    for (int i = 0; i < 10; ++i)
        gesture(Qt::ZoomNativeGesture, anchor, 1.0);
    EXPECT_NEAR(state.zoom, 1.8, 1e-9);
    EXPECT_NEAR(board->toBoard(under).x(), anchor.x(), 1e-6);
    gesture(Qt::EndNativeGesture, anchor);

    // Below a hundredth the gesture has not begun.
    const double zoom = state.zoom;
    gesture(Qt::BeginNativeGesture, anchor);
    gesture(Qt::ZoomNativeGesture, anchor, -0.005);
    EXPECT_EQ(state.zoom, zoom);
    gesture(Qt::EndNativeGesture, anchor);
}

// Goes through the reasons to fit in turn. Before a check that the view is kept or changed, the
// zoom is stepped away from the fitted one, because a refit from an already fitted view could not
// be seen.
TEST_F(TivaneCanvasBoardTest, FitsOnNewNodesTheRackLayoutOrTidyButNotOnHubOrDrags)
{
    // Shown: fitted to 1000 × 700.
    const auto fitted = TivaneCanvasBoardGeometry::fit(board->graph().bounds(), QSizeF(1000, 700));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(board->view(), *fitted);
    EXPECT_EQ(board->zoomControls()->percentText(), TivaneCanvasBoardGeometry::zoomPercent(fitted->zoom));

    // Flow ↔ hub keeps the view while every node still shows…
    board->stepZoom(-1);
    const auto zoomedOut = board->view();
    state.layout = TivaneCanvasLayout::hub;
    render();
    EXPECT_EQ(board->view(), zoomedOut);
    state.layout = TivaneCanvasLayout::flow;
    render();
    EXPECT_EQ(board->view(), zoomedOut);
    // …and fits again where hub, wider than flow, would leave tiles past the board's edge.
    board->stepZoom(0.8);
    // Makes sure that flow still fits at this zoom, so the refit below can only be due to the
    // wider hub.
    ASSERT_TRUE(TivaneCanvasBoardGeometry::showsEveryNode(board->graph(), board->view(), QSizeF(1000, 700)));
    state.layout = TivaneCanvasLayout::hub;
    render();
    EXPECT_EQ(board->view(), *TivaneCanvasBoardGeometry::fit(board->graph().bounds(), QSizeF(1000, 700)));
    EXPECT_TRUE(TivaneCanvasBoardGeometry::showsEveryNode(board->graph(), board->view(), QSizeF(1000, 700)));

    state.layout = TivaneCanvasLayout::rack;
    render();
    EXPECT_EQ(board->view(), *TivaneCanvasBoardGeometry::fit(board->graph().bounds(), QSizeF(1000, 700)));

    board->stepZoom(-0.15);
    const auto before = board->view();
    snapshot.channels[0].gain = 0.5f; // new texts, same nodes
    // Engaging at the same time shows that neither new texts nor a running mix moves the view.
    render(true);
    EXPECT_EQ(board->view(), before);
    // A second send adds nodes, and new nodes do fit again.
    snapshot.destinations.push_back(test::sendDestination(2));
    render();
    EXPECT_NE(board->view(), before);

    board->stepZoom(0.15);
    const auto again = board->view();
    // Tidy asks for a fit by raising this token, which the board takes up at the next render.
    ++state.fitToken;
    render();
    EXPECT_NE(board->view(), again);

    board->stepZoom(0.15);
    // The button fits at once, with no render in between.
    QTest::mouseClick(board->zoomControls()->fitButton(), Qt::LeftButton);
    EXPECT_EQ(board->view(), *TivaneCanvasBoardGeometry::fit(board->graph().bounds(), QSizeF(1000, 700)));
}

// Checks both ends of the range, 0.4 and 1.8, through the buttons.
TEST_F(TivaneCanvasBoardTest, ZoomButtonsStepAndClamp)
{
    state.zoom = 0.5;
    state.pan = QPointF(10, 10);
    board->stepZoom(0);
    QTest::mouseClick(board->zoomControls()->zoomOutButton(), Qt::LeftButton);
    EXPECT_NEAR(state.zoom, 0.4, 1e-12);
    // Already at the lower limit, so a further click changes nothing.
    QTest::mouseClick(board->zoomControls()->zoomOutButton(), Qt::LeftButton);
    EXPECT_NEAR(state.zoom, 0.4, 1e-12);
    EXPECT_EQ(board->zoomControls()->percentText(), "40%");
    // Set just below the upper limit, so one click reaches it.
    state.zoom = 1.7;
    QTest::mouseClick(board->zoomControls()->zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(state.zoom, 1.8, 1e-12);
    EXPECT_EQ(board->zoomControls()->fitButton()->toolTip(), "Fit the whole graph");
    // Bottom-left, 14 points in.
    EXPECT_EQ(board->zoomControls()->geometry().left(), 14);
    // QRect::bottom() is the last row inside, one less than top plus height. On a board 700 high a
    // margin of 14 gives 685.
    EXPECT_EQ(board->zoomControls()->geometry().bottom(), 700 - 14 - 1);
}

TEST_F(TivaneCanvasBoardTest, HoverHelpOnPortsAndWireButtons)
{
    // Sends a tooltip event and returns the text shown, or an empty string if the board has
    // nothing to say. Events start out accepted, so the board has to ignore this one actively, and
    // a tip left from an earlier call does not count.
    const auto help = [&](QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, board->mapToGlobal(at));
        QCoreApplication::sendEvent(board.get(), &event);
        // Nothing to say: the event is left to others and the tip goes.
        return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(help(portOf("bus.main", BoardPort::top)),
        QStringLiteral("Drag to another node to patch \u2014 drop again to unpatch"));
    const auto links = board->graph().links();
    const auto find = [&](const QString& id) {
        return *std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.id == id; });
    };
    EXPECT_EQ(help(boardPoint(find("e.rack.send.1").mid)), "Insert a plug-in on this chain");
    EXPECT_EQ(help(boardPoint(find("e.app.7.main").mid)), "Disconnect this wire");
    EXPECT_EQ(help(QPoint(3, 3)), QString());
    EXPECT_EQ(help(boardPoint(NodeGeometry::portCentre(position("clk"), BoardPort::top))),
        QString()); // tools have no ports
}

// The panel offers at most three apps, in the order given, and each button reports the id of its
// own app.
TEST_F(TivaneCanvasBoardTest, EmptyStateOffersTheSystemMixAndTheFirstThreeApps)
{
    snapshot.channels.clear();
    render(false, true, { { 11, "Alpha" }, { 12, "Beta" } });
    ASSERT_TRUE(board->emptyState()->isVisible());
    EXPECT_EQ(board->emptyState()->systemMixButton()->text(), "Add System Mix");
    auto buttons = board->emptyState()->appButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text(), "Add Alpha");
    EXPECT_EQ(buttons[1]->text(), "Add Beta");

    render(false, true,
        { { 11, "Alpha" }, { 12, "Beta" }, { 13, "Gamma" }, { 14, "Delta" }, { 15, "Epsilon" } });
    // Read again after the render, since the number of buttons has changed.
    buttons = board->emptyState()->appButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[2]->text(), "Add Gamma");

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(board->emptyState()->systemMixButton(), Qt::LeftButton);
    // The second button belongs to Beta, so 12 is recorded and not 11.
    EXPECT_EQ(appAdds, std::vector<std::uint32_t>({ 12 }));
    EXPECT_EQ(systemMixAdds, 1);

    // The flag alone decides: the snapshot still has no channels, yet the panel hides.
    render(false, false);
    EXPECT_FALSE(board->emptyState()->isVisible());
}

// The empty mix's panel lies where no tile is, at every board size, with up to three
// applications offered; the graph is fitted into the rest of the board.
TEST_F(TivaneCanvasBoardTest, TheEmptyStateSitsWhereNoTileIs)
{
    snapshot.channels.clear();
    // Drops the send that SetUp added and leaves only Main, as in an empty mix.
    snapshot.destinations.resize(1);
    const std::vector<TivaneCanvasEmptyState::App> three { { 11, "Alpha" }, { 12, "Beta" }, { 13, "Gamma" } };
    // From a wide default window to the minimum one, and a tall narrow board.
    const QSize boards[] = { { 1300, 860 }, { 752, 610 }, { 432, 450 }, { 400, 800 }, { 900, 380 } };
    for (const QSize size : boards) {
        // Each size is tried without apps and with three, since the app buttons change the room
        // the panel needs.
        for (const auto& apps : { std::vector<TivaneCanvasEmptyState::App> {}, three }) {
            SCOPED_TRACE(QString("%1 x %2, %3 apps")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(apps.size())
                             .toStdString());
            // The size is set before the render, so both the fit and the panel's place are worked
            // out for it.
            board->resize(size);
            render(false, true, apps);
            auto* panel = board->emptyState();
            ASSERT_TRUE(panel->isVisible());
            const QRect at = panel->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(at));
            for (const auto& node : board->graph().nodes) {
                // The column is in world points and the panel's geometry in board points, so both
                // corners are converted before the two are compared.
                const QRectF column = NodeGeometry::columnRect(position(node.id));
                const QRectF onBoard(board->toBoard(column.topLeft()), board->toBoard(column.bottomRight()));
                EXPECT_FALSE(onBoard.intersects(QRectF(at))) << node.id.toStdString();
            }
        }
    }
}

// While the mix runs, an output wire's latency label stands between the tiles and its × beside
// it, clear of every tile, so a click reaches it.
TEST_F(TivaneCanvasBoardTest, AnEngagedOutputWiresCrossStaysClickableBesideItsLabel)
{
    snapshot.latencyMs = { { "main", 27.6 }, { "send.1", 14.2 } };
    // With Main on two outputs and the send on one, three output wires carry a label, two of them
    // ending at the same USB node.
    snapshot.destinations[0].outputUIDs = { "spk", "usb" };
    for (const auto layout :
        { TivaneCanvasLayout::flow, TivaneCanvasLayout::rack, TivaneCanvasLayout::hub }) {
        SCOPED_TRACE(rawValue(layout).toStdString());
        state.layout = layout;
        render(true);
        // Brings the whole graph onto the board, so that every × can be reached by a click in each
        // layout.
        board->fit();
        for (const auto& link : board->graph().links()) {
            // Only wires with both a label and a × are of interest; the others are passed over.
            if (!link.latency || !link.disconnect)
                continue;
            const QSizeF label = TivaneCanvasBoardPainter::latencyLabelSize(
                TivaneCanvasBoardPainter::latencyText(*link.latency));
            const auto chip = TivaneCanvasWireGeometry::chip(link.mid, false, label, true);
            ASSERT_TRUE(chip.disconnect && chip.latency);
            EXPECT_FALSE(chip.disconnect->intersects(*chip.latency)) << link.id.toStdString();
            // Compared in world points, since both the tile and the chip are given in them.
            for (const auto& node : board->graph().nodes)
                EXPECT_FALSE(NodeGeometry::tileRect(position(node.id)).contains(chip.disconnect->center()))
                    << link.id.toStdString() << " under " << node.id.toStdString();
            const auto before = disconnects.size();
            QTest::mouseClick(board.get(), Qt::LeftButton, {}, boardPoint(chip.disconnect->center()));
            // Gathers the nodes whose hit area covers the ×, with their positions, to name the
            // likely culprit if the check below fails.
            std::string near;
            for (const auto& node : board->graph().nodes)
                if (NodeGeometry::hitRect(position(node.id)).contains(chip.disconnect->center()))
                    near += " " + node.id.toStdString() + "@" + std::to_string(position(node.id).x()) + ","
                        + std::to_string(position(node.id).y());
            // Exactly one more cut: the click reached the × and neither a node nor the label took
            // it.
            EXPECT_EQ(disconnects.size(), before + 1)
                << link.id.toStdString() << " x at " << chip.disconnect->center().x() << ","
                << chip.disconnect->center().y() << near << " state "
                << (state.selectedID ? state.selectedID->toStdString() : "");
        }
    }
}

} // namespace
} // namespace olbrix
