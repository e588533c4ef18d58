/*
 * Checks which panels the inspector offers for a selection and how long they live. Two plain tests
 * build graph nodes by hand and examine the panel choice: what it holds, when its output counts as
 * the clock, and when two choices share their panels. The fixture tests then select nodes by id on
 * a shown canvas, settle, and read the header, the current choice and the panel column. The last
 * test saves pictures of the whole canvas at two sizes.
 */
#include "ui/canvas/inspector/TivaneCanvasInspector.h"

#include "CanvasWorld.h"
#include "ui/ViewWorld.h"
#include "ui/canvas/blocks/TivaneCanvasSymbolButton.h"
#include "ui/canvas/inspector/TivaneCanvasInspectorHeader.h"
#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"
#include "ui/canvas/rail/TivaneCanvasToolGroupView.h"
#include "ui/canvas/rail/TivaneCanvasToolRail.h"
#include "ui/canvas/rail/TivaneCanvasToolView.h"
#include "ui/palettes/Tivane.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace olbrix::test {
namespace {

using Choice = TivaneCanvasPanelChoice;

// The glyph is derived from the id, "clk" giving "glyph.clk", so a loop over many nodes can
// rebuild the expected value without a table of glyphs.
TivaneCanvasNode node(const QString& id, TivaneCanvasKind kind)
{
    TivaneCanvasNode result;
    result.id = id;
    result.kind = std::move(kind);
    result.glyph = QStringLiteral("glyph.") + id;
    return result;
}

TEST(CanvasPanelChoice, ThePanelFollowsTheKind)
{
    const QUuid slot = QUuid::createUuid();
    TivaneCanvasGraph graph;
    graph.clockUID = QStringLiteral("u.usb");
    using Kind = TivaneCanvasKind;
    // Only the output whose uid equals the graph's clockUID expects true. The phones are an output
    // with another uid, and the clock node itself does not count as the clock device.
    const std::vector<std::pair<TivaneCanvasNode, bool>> cases {
        { node("src.app.3", { Kind::Source { "app.3" } }), false },
        { node("bus.main", { Kind::Bus { "main" } }), false },
        { node("rack.send.1", { Kind::Rack { "send.1" } }), false },
        { node("plug", { Kind::Plugin { "send.1", slot } }), false },
        { node("out.u.usb", { Kind::Output { "u.usb" } }), true },
        { node("out.u.phones", { Kind::Output { "u.phones" } }), false },
        { node("clk", { Kind::Clock {} }), false },
        { node("mtr", { Kind::Meter {} }), false },
        { node("rec", { Kind::Recorder {} }), false },
    };
    for (const auto& [n, isClock] : cases)
        EXPECT_EQ(
            Choice::forNode(graph, &n), (Choice { Choice::Node { n.id, "glyph." + n.id, n.kind, isClock } }))
            << n.id.toStdString();

    // A null node is a valid input and gives the empty choice, the same value the inspector holds
    // when nothing is selected.
    EXPECT_EQ(Choice::forNode(graph, nullptr), Choice {});
    // Without a clock no output is the clock.
    graph.clockUID.reset();
    const auto usb = node("out.u.usb", { Kind::Output { "u.usb" } });
    // The same node gave true above; only the graph's clockUID has changed, so the flag comes from
    // the graph and not from the node.
    EXPECT_FALSE(Choice::forNode(graph, &usb).node->isClock);
}

TEST(CanvasPanelChoice, SamePanelsMeansSameNodeAndKind)
{
    using Kind = TivaneCanvasKind;
    const Choice off {};
    // The samples differ from this one in a single respect where possible: usbClock in the flag
    // alone, sameIDOtherKind in the kind alone.
    const Choice usb { Choice::Node { "out.u", "g", { Kind::Output { "u" } }, false } };
    const Choice usbClock { Choice::Node { "out.u", "g", { Kind::Output { "u" } }, true } };
    const Choice other { Choice::Node { "out.v", "g", { Kind::Output { "v" } }, false } };
    const Choice sameIDOtherKind { Choice::Node { "out.u", "g", { Kind::Meter {} }, false } };
    EXPECT_TRUE(off.samePanels(off));
    EXPECT_TRUE(usb.samePanels(usbClock)); // becoming the clock is a new value, not a new panel
    EXPECT_FALSE(usb.samePanels(other));
    EXPECT_FALSE(usb.samePanels(sameIDOtherKind));
    // An empty choice against a filled one is tried from both sides, since either operand may be
    // the one without a node.
    EXPECT_FALSE(usb.samePanels(off));
    EXPECT_FALSE(off.samePanels(usb));
}

class CanvasInspector : public CanvasFixture {
protected:
    // Both accessors go through the view, so show() has to come first.
    TivaneCanvasInspector& inspector() { return *view->inspector(); }
    TivaneCanvasInspectorHeader& header() { return *inspector().header(); }
};

TEST_F(CanvasInspector, NamesTheSelectedNodeAndItsCrossClearsTheSelection)
{
    auto& v = show(ChannelSelection { ChannelSelection::Output { model.world.usb } }); // in no mix
    // The device plays in no mix and so has no node on the graph; selecting it in the model leaves
    // the canvas without a selected node.
    ASSERT_FALSE(v.state().selectedID);
    EXPECT_EQ(header().mark(), "\u2014");
    EXPECT_EQ(header().markColour(), Tivane::dim);
    EXPECT_EQ(header().tileBorder(), Tivane::lineSoft);
    EXPECT_EQ(header().title(), "Nothing selected");
    EXPECT_EQ(header().kindLabel(), "Click a node");
    EXPECT_FALSE(header().closeButton()->isVisible());
    EXPECT_EQ(inspector().panelChoice(), Choice {});
    // The column keeps its full width even when it has nothing to show.
    EXPECT_EQ(v.inspectorColumn()->width(), TivaneCanvasView::kInspectorWidth);

    v.setSelectedID(QStringLiteral("bus.main"));
    settle();
    // Expected values are read from the graph's own node, so the header is held to the graph and
    // not to strings repeated here.
    const TivaneCanvasNode* main = v.graph().node(QStringLiteral("bus.main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(header().title(), main->title);
    EXPECT_EQ(header().kindLabel(), main->kindLabel);
    EXPECT_EQ(header().mark(), main->mark);
    EXPECT_EQ(header().markColour(), main->tint);
    EXPECT_EQ(header().tileBorder(), main->tint);
    EXPECT_TRUE(header().closeButton()->isVisible());
    // Makes sure the optional holds a node before the next line reaches into it.
    ASSERT_TRUE(inspector().panelChoice().node);
    EXPECT_EQ(inspector().panelChoice().node->kind, (TivaneCanvasKind { TivaneCanvasKind::Bus { "main" } }));

    QTest::mouseClick(header().closeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(v.state().selectedID);
    EXPECT_EQ(header().title(), "Nothing selected");
    EXPECT_FALSE(header().closeButton()->isVisible());
    EXPECT_EQ(inspector().panelChoice(), Choice {});
}

TEST_F(CanvasInspector, OnlyTheClockDeviceIsTheClock)
{
    const QString phones = QString::fromStdString(MixWorld::headphonesUID);
    model.chain().setOutputs({ usbUID(), phones }, MasterChainController::mainID);
    auto& v = show();
    // Selects the output as a side effect, so each call changes the canvas. It is true only if the
    // current choice is an output with this very uid and is flagged as the clock.
    const auto isClock = [&](const QString& uid) {
        v.setSelectedID("out." + uid);
        settle();
        const auto& node = inspector().panelChoice().node;
        const auto* output = node ? std::get_if<TivaneCanvasKind::Output>(&node->kind.value) : nullptr;
        return output && output->uid == uid && node->isClock;
    };
    EXPECT_TRUE(isClock(usbUID()));
    EXPECT_FALSE(isClock(phones));
    // The phones are second in the output list, so they become the clock only through this
    // explicit choice, and the USB device has to lose the flag at the same moment.
    model.chain().setPreferredClock(phones, MasterChainController::mainID);
    settle();
    EXPECT_TRUE(isClock(phones));
    EXPECT_FALSE(isClock(usbUID()));

    // A send's output while Main plays nowhere: no clock at all.
    model.chain().addSend();
    // The send just added is the last in the list. It keeps the USB device in use after Main's
    // outputs are emptied.
    model.chain().setOutputs({ usbUID() }, model.chain().sends().back().id);
    model.chain().setOutputs({}, MasterChainController::mainID);
    settle();
    ASSERT_FALSE(v.graph().clockUID);
    EXPECT_FALSE(isClock(usbUID()));
}

TEST_F(CanvasInspector, PanelsOfTheSameNodeStayAndAnotherNodeStartsAfresh)
{
    auto& v = show();
    v.setSelectedID(QStringLiteral("bus.main"));
    settle();
    auto* panel = new QWidget;
    // A plain widget is slipped in among the real panels: it survives for as long as the column is
    // not rebuilt.
    inspector().detailColumn()->addWidget(panel);
    // QPointer turns null when the widget is deleted, so the test can ask about it later without
    // touching freed memory.
    QPointer<QWidget> kept(panel);
    model.chain().addSend(); // a render, the same node
    settle();
    EXPECT_TRUE(kept);
    // Panels span the column inside its 16-point margins.
    EXPECT_EQ(panel->width(), inspector().scrollArea()->viewport()->width() - 32);
    v.setSelectedID(QStringLiteral("rack.main"));
    settle();
    EXPECT_FALSE(kept);
    // The new node's panels alone: its look and its rack.
    EXPECT_EQ(inspector().detailColumn()->count(), 2);
    EXPECT_EQ(inspector().panels().size(), 2u);
}

// The whole canvas as a user sees it, at the window's default and smallest canvas size.
TEST_F(CanvasInspector, KeepsAPictureOfTheCanvas)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    model.chain().setOutputs({ speakersUID(), usbUID() }, MasterChainController::mainID);
    for (const auto& [name, size] :
        std::vector<std::pair<QString, QSize>> { { "canvas-frame-default.png", QSize(1030, 760) },
            { "canvas-frame-minimum.png", QSize(760, 580) } }) {
        auto& v = show(ChannelSelection { AppSource { model.world.appA } }, size);
        // Space toggles the mix, and the model outlives each pass of the loop. Pressing it again
        // in the second pass would switch the mix off.
        if (!model.chain().isEngaged())
            key(Qt::Key_Space);
        v.toolRail()->groupView("INPUTS")->toolView("app")->row()->click();
        settle();
        run(0.5);
        // The meter tick fills in the delay; a wider figure must not widen the window, which is
        // the size asked for or the room its board asks for the graph to read.
        const QSize before = v.size();
        // expandedTo() takes the larger value of each dimension: 760×580 asked for, with a hint of
        // 900×500, would give 900×580.
        EXPECT_EQ(before, size.expandedTo(v.minimumSizeHint()));
        model.chain().refreshMeters();
        settle();
        const QImage image = v.grab().toImage();
        // A grab holds physical pixels. At a device ratio of 2 the default canvas gives 2060×1520,
        // which divides back to 1030×760.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), before);
        // The picture is kept for people to look at; only its size is checked, not its content.
        EXPECT_TRUE(image.save(artifactPath(name)));
    }
}

} // namespace
} // namespace olbrix::test
