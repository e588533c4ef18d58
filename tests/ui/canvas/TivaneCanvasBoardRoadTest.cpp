/*
 * Drives the canvas's board with synthetic mouse events over the mix world and checks the effect
 * in three places: the chain's routing, the view's selection and the level measured at a device. A
 * test sets up the chain, calls show(), engages where sound matters, then drags or clicks at board
 * points worked out from the graph's world positions. Node and wire ids are the chain's own ids
 * behind a prefix, such as "bus.send.1" and "rack.send.1". Each gesture is followed by settle(),
 * so the next read sees the new graph, and run() comes before heard() reads a level.
 */
#include "CanvasWorld.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace olbrix::test {
namespace {

namespace NodeGeometry = TivaneCanvasNodeGeometry;
using Port = NodeGeometry::Port;

// The board inside the canvas, used with the mouse over the mix world; what each device plays
// is measured. App A plays 1 kHz at −12 dBFS; a send plays to the USB interface.
class CanvasBoardRoad : public CanvasFixture {
protected:
    // The tests call show() before they first use this.
    TivaneCanvasBoard& board() { return *view->board(); }
    // Looked up afresh on each call, since a drag or a layout switch moves nodes. An id the graph
    // lacks gives a default point instead of a failure, so ids must be spelt exactly.
    QPointF position(const QString& id) { return view->graph().positions.value(id); }
    QPoint at(QPointF world) { return board().toBoard(world).toPoint(); }
    QPoint tileOf(const QString& id) { return at(NodeGeometry::tileRect(position(id)).center()); }
    QPoint portOf(const QString& id, Port port) { return at(NodeGeometry::portCentre(position(id), port)); }

    // The last of the six moves lands exactly on `to`, so the release adds no travel of its own. A
    // drag of (150, 0) goes in steps of 25.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&board(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(&board(), from + (to - from) * i / 6);
        QTest::mouseRelease(&board(), Qt::LeftButton, {}, to);
        settle();
    }
    void click(QPoint point)
    {
        QTest::mouseClick(&board(), Qt::LeftButton, {}, point);
        settle();
    }

    // A on Main only (the speakers); an empty send on the USB interface; engaged.
    void engagedWithASend()
    {
        // The send must exist before its outputs can be set by id, and the first one added answers
        // to "send.1". ASSERT_TRUE returns from the function it stands in, which is why this
        // helper returns void.
        auto& chain = model.chain();
        chain.addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
        chain.setOutputs({ speakersUID() }, MasterChainController::mainID);
        chain.addSend();
        chain.setOutputs({ usbUID() }, QStringLiteral("send.1"));
        show();
        chain.engage();
        ASSERT_TRUE(chain.isEngaged()) << chain.statusLine().toStdString();
        run(0.5);
    }

    QString aNode() const { return "src." + appSourceID(); }
    // The pointer leads into m_links, which the next call replaces, so it holds only until then.
    // Ask again after anything that may move or remove a wire; an unknown id gives null.
    const TivaneCanvasGraph::Link* link(const QString& id)
    {
        m_links = view->graph().links();
        for (const auto& l : m_links)
            if (l.id == id)
                return &l;
        return nullptr;
    }

private:
    // Keeps the links alive behind the pointer that link() hands out.
    std::vector<TivaneCanvasGraph::Link> m_links;
};

// The same gesture toggles: the first drag adds the route, the second takes it away, and the
// third, drawn the other way, adds it again. Each time the node dropped on ends up selected.
TEST_F(CanvasBoardRoad, DraggingAsPortOntoTheSendRoutesItAndAgainUndoesIt)
{
    engagedWithASend();
    // The send has an output but no source yet, so the USB interface must be silent. This is the
    // baseline for the levels below.
    EXPECT_LT(heard(model.world.usb), 0.005);

    drag(portOf(aNode(), Port::right), tileOf("bus.send.1"));
    EXPECT_TRUE(model.chain().isRouted(appSourceID(), "send.1"));
    EXPECT_EQ(view->state().selectedID, "bus.send.1");
    run(1.0);
    EXPECT_NEAR(heard(model.world.usb), MixWorld::kToneLevel, 0.03); // −12 dBFS on the USB monitor

    drag(portOf(aNode(), Port::right), tileOf("bus.send.1"));
    EXPECT_FALSE(model.chain().isRouted(appSourceID(), "send.1"));
    run(1.0);
    EXPECT_LT(heard(model.world.usb), 0.005);

    // From the bus onto the source does the same.
    drag(portOf("bus.send.1", Port::left), tileOf(aNode()));
    EXPECT_TRUE(model.chain().isRouted(appSourceID(), "send.1"));
    EXPECT_EQ(view->state().selectedID, aNode());
    run(1.0);
    EXPECT_NEAR(heard(model.world.usb), MixWorld::kToneLevel, 0.03);
}

// Dropping an output on a rack patches the destination that the rack belongs to. The new output
// goes behind the existing one, so the order of the list is part of the check.
TEST_F(CanvasBoardRoad, AnOutputDroppedOnARackIsAppendedAndSounds)
{
    engagedWithASend();
    const QString speakers = "out." + speakersUID();
    drag(portOf(speakers, Port::bottom), tileOf("rack.send.1"));
    EXPECT_EQ(model.chain().destination("send.1")->outputUIDs,
        QStringList({ usbUID(), speakersUID() }));
    EXPECT_EQ(view->state().selectedID, "rack.send.1");

    // A routed to the send now plays on both of its outputs.
    model.chain().toggleRoute(appSourceID(), "send.1");
    // Takes A off Main, where engagedWithASend() put it. Main plays on the speakers too, so
    // without this the tone heard there would not prove that it came through the send.
    model.chain().toggleRoute(appSourceID(), MasterChainController::mainID);
    run(1.0);
    EXPECT_NEAR(heard(model.world.usb), MixWorld::kToneLevel, 0.03);
    EXPECT_NEAR(heard(model.world.speakers), MixWorld::kToneLevel, 0.03);
}

// The wire's × is found by the same geometry the board uses, then clicked. The wire and its chip
// are worked out twice, because moving the USB node moves the wire's mid point.
TEST_F(CanvasBoardRoad, TheCrossOnAnOutputWireSilencesThatDevice)
{
    engagedWithASend();
    // Gives the USB interface something to play, so that the silence at the end can only come from
    // the cut wire.
    model.chain().toggleRoute(appSourceID(), "send.1");
    settle();
    run(1.0);
    // −12 dBFS is a factor of about 0.25, so 0.2 is passed only once the tone really arrives.
    ASSERT_GT(heard(model.world.usb), 0.2);
    const auto* wire = link("e.out.send.1." + usbUID());
    ASSERT_TRUE(wire);
    // Its latency label, when it has one, comes first and pushes the × right.
    auto chip = TivaneCanvasWireGeometry::chip(wire->mid, false,
        wire->latency ? std::optional<QSizeF>(
            TivaneCanvasBoardPainter::latencyLabelSize(TivaneCanvasBoardPainter::latencyText(*wire->latency)))
                      : std::nullopt,
        true);
    ASSERT_TRUE(chip.disconnect);
    // Nodes lie over wire controls: move the USB node out of the way first.
    drag(tileOf("out." + usbUID()), tileOf("out." + usbUID()) + QPoint(150, 0));
    // The drag has rebuilt the graph, so both the wire and the place of its × are read again.
    wire = link("e.out.send.1." + usbUID());
    chip = TivaneCanvasWireGeometry::chip(wire->mid, false,
        wire->latency ? std::optional<QSizeF>(
            TivaneCanvasBoardPainter::latencyLabelSize(TivaneCanvasBoardPainter::latencyText(*wire->latency)))
                      : std::nullopt,
        true);
    // The chip is laid out in world points and needs at() before it can be clicked.
    click(at(chip.disconnect->center()));
    // USB was the send's only output, so cutting it leaves the list empty and not merely shorter.
    EXPECT_TRUE(model.chain().destination("send.1")->outputUIDs.isEmpty());
    run(1.0);
    EXPECT_LT(heard(model.world.usb), 0.005);
}

// A wire into a rack carries its + on the mid point. The click must open the picker and also
// record which destination the plug-in is for; cancelling clears that target again.
TEST_F(CanvasBoardRoad, ThePlusOnAChainWireOpensThePickerForItsDestination)
{
    engagedWithASend();
    const auto* wire = link("e.rack.send.1");
    ASSERT_TRUE(wire);
    click(at(wire->mid));
    ASSERT_TRUE(view->pluginSheet());
    EXPECT_EQ(view->state().pluginTarget, TivaneCanvasPluginTarget { "send.1" });
    view->pluginSheet()->cancelButton()->click();
    settle();
    EXPECT_FALSE(view->state().pluginTarget);
}

// Switching to hub keeps a view that still shows every node, while switching to rack fits again. A
// drag changes the graph's bounds, yet must leave the view alone.
TEST_F(CanvasBoardRoad, LayoutSwitchesKeepOrFitAndDragsNeverRefit)
{
    engagedWithASend();
    // Hub keeps the view while every node still shows on the board.
    board().stepZoom(-1);
    const auto zoomed = board().view();
    view->setLayout(TivaneCanvasLayout::hub);
    settle();
    EXPECT_EQ(board().view(), zoomed);
    EXPECT_TRUE(
        TivaneCanvasBoardGeometry::showsEveryNode(view->graph(), board().view(), QSizeF(board().size())));
    view->setLayout(TivaneCanvasLayout::rack);
    settle();
    EXPECT_EQ(
        board().view(), *TivaneCanvasBoardGeometry::fit(view->graph().bounds(), QSizeF(board().size())));

    // Steps away from the fitted zoom first; otherwise a wrong refit after the drag could give the
    // same view and pass unseen.
    board().stepZoom(-0.15);
    const auto before = board().view();
    drag(tileOf("clk"), tileOf("clk") + QPoint(200, 120));
    EXPECT_EQ(view->state().selectedID, "clk");
    EXPECT_EQ(board().view(), before);
    // A point in the corner, clear of the nodes, so the click lands on empty board.
    click(QPoint(3, 3));
    EXPECT_FALSE(view->state().selectedID);
}

// Walks the empty state from two offered apps to five and back, then adds one by its button. Once
// the mix has a channel the panel must hide.
TEST_F(CanvasBoardRoad, TheEmptyBoardOffersAppsAndAClickAddsOne)
{
    const auto all = model.processInventory.processes();
    QList<AudioProcessInfo> two;
    // Keeps the inventory's order, whichever of the two comes first, so later checks compare with
    // two[0] and not with app A.
    for (const auto& process : all)
        if (process.id == model.world.appA || process.id == model.world.appB)
            two << process;
    ASSERT_EQ(two.size(), 2);
    model.rail = two;
    show();
    auto* empty = board().emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->systemMixButton()->text(), "Add System Mix");
    ASSERT_EQ(empty->appButtons().size(), 2u);
    EXPECT_EQ(empty->appButtons()[0]->text(), "Add " + model.displayName(two[0]));

    // Five entries, two and two and one, of which the panel offers three.
    model.rail = two + two + QList<AudioProcessInfo> { two[0] };
    view->scheduleRender();
    settle();
    EXPECT_EQ(empty->appButtons().size(), 3u);

    model.rail = two;
    view->scheduleRender();
    settle();
    QTest::mouseClick(empty->appButtons()[0], Qt::LeftButton);
    settle();
    ASSERT_EQ(model.chain().channels().size(), 1u);
    EXPECT_EQ(model.chain().channels()[0].kind, SourceKind(AppSource { two[0].id }));
    EXPECT_EQ(model.chain().channels()[0].name, model.displayName(two[0]));
    EXPECT_FALSE(empty->isVisible());
}

// A photo look is read from its file, so deleting the file and bumping the look epoch must bring
// the glyph back. The override on "mtr" and the untouched "rec" show that looks are kept per node.
TEST_F(CanvasBoardRoad, APhotoLookFallsBackToTheGlyphWhenItsFileGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("face.png");
    QImage face(120, 90, QImage::Format_RGB32);
    face.fill(Qt::yellow);
    ASSERT_TRUE(face.save(path));
    TivaneCanvasCustomize::setPhotoPath(path, "clk");
    TivaneCanvasCustomize::setSymbol(QStringLiteral("star.fill"), "mtr");
    show();
    EXPECT_TRUE(board().look("clk").photo);
    EXPECT_EQ(board().look("mtr").symbol, "star.fill");
    EXPECT_EQ(board().look("rec").symbol, "record.circle");
    const QRectF tile = NodeGeometry::tileRect(position("clk"));
    // Yellow at 0.9 opacity keeps red and green at 229 or more and blue at 25 or less over any
    // background, so these limits hold whatever lies beneath.
    const auto yellowish = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; };
    EXPECT_TRUE(yellowish(board().image().pixelColor(at(tile.center())))); // at the tool's 0.9 opacity

    QFile::remove(path);
    // Makes the view look at the files again after the photo is gone.
    view->bumpLookEpoch();
    settle();
    EXPECT_FALSE(board().look("clk").photo);
    EXPECT_EQ(board().look("clk").symbol, "clock");
    EXPECT_FALSE(yellowish(board().image().pixelColor(at(tile.center()))));
    // The overrides are set without the view or the model, so they are cleared here lest they
    // outlast this test.
    TivaneCanvasCustomize::setPhotoPath(std::nullopt, "clk");
    TivaneCanvasCustomize::setSymbol(std::nullopt, "mtr");
}

// The kept pictures: two sources, Main and a send, three inserts, two outputs and the tools,
// in each layout, idle and engaged.
TEST_F(CanvasBoardRoad, KeepsPicturesOfEachLayoutIdleAndEngaged)
{
    auto& chain = model.chain();
    chain.addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    chain.addChannel(AppSource { model.world.appB }, QStringLiteral("B"));
    chain.setOutputs({ speakersUID() }, MasterChainController::mainID);
    chain.addSend();
    chain.setOutputs({ usbUID() }, QStringLiteral("send.1"));
    chain.toggleRoute(QStringLiteral("app.") + QString::number(model.world.appB), QStringLiteral("send.1"));
    show();
    // One insert per round: the sheet opens, the catalog finishes, a row is picked, and the chain
    // must be idle again before the next request.
    for (int i = 0; i < 3; ++i) {
        view->requestPlugin(MasterChainController::mainID);
        settle();
        model.lastCatalog()->finish();
        view->pluginSheet()->pick(i);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain.isBusy(); }));
        settle();
    }
    ASSERT_EQ(chain.destination(MasterChainController::mainID)->chain.slotList().size(), 3u);

    for (const bool engaged : { false, true }) {
        if (engaged) {
            chain.engage();
            ASSERT_TRUE(chain.isEngaged());
            run(0.5);
            chain.refreshMeters();
        }
        for (const auto layout : allTivaneCanvasLayouts) {
            view->setLayout(layout);
            settle();
            const QString name
                = QStringLiteral("canvas-board-%1-%2.png")
                      .arg(rawValue(layout), engaged ? QStringLiteral("engaged") : QStringLiteral("idle"));
            const QImage image = board().image();
            EXPECT_TRUE(image.save(artifactPath(name)));

            // Plates: the selected bus on the selected plate, an output on the plain one.
            const QRectF bus = NodeGeometry::tileRect(position("bus.main"));
            // The offset is in world points and at() scales it with the view. The colours are
            // compared exactly, so the sample must fall on bare plate, off the glyph.
            EXPECT_EQ(image.pixelColor(at(bus.topLeft() + QPointF(12, 22))), TivaneCanvasPalette::tileOn);
            const QRectF out = NodeGeometry::tileRect(position("out." + usbUID()));
            EXPECT_EQ(image.pixelColor(at(out.topLeft() + QPointF(12, 22))), TivaneCanvasPalette::tile);
        }
        // Along a route wire: gaps when idle (dashed), none when engaged (solid).
        view->setLayout(TivaneCanvasLayout::flow);
        // The loop above ends on whichever layout comes last, so the wire is read only after flow
        // has been laid out.
        settle();
        const auto* wire = link("e.app." + QString::number(model.world.appA) + ".main");
        ASSERT_TRUE(wire);
        const QImage image = board().image();
        int dark = 0;
        const QPainterPath path = TivaneCanvasWireGeometry::path(wire->from, wire->to, wire->vertical);
        // About forty samples on the first part of the curve, short of the middle where the wire's
        // buttons sit and would be counted as line.
        for (double t = 0.15; t <= 0.35; t += 0.005) {
            // The brightest pixel around the curve's point: the line is 2 points wide.
            const QPoint p = at(path.pointAtPercent(t));
            int green = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    green = std::max(green, image.pixelColor(p + QPoint(dx, dy)).green());
            // A spot whose brightest neighbour stays under 120 in green counts as a gap between
            // dashes.
            if (green < 120)
                ++dark;
        }
        if (engaged)
            EXPECT_EQ(dark, 0);
        else
            EXPECT_GT(dark, 5);
    }
}

} // namespace
} // namespace olbrix::test
