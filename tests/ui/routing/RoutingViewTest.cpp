/*
 * Drives the routing diagram with simulated clicks, drags and key presses and checks what the
 * board, the inspector, the toolbar and the status bar then show. The tests share one fixture:
 * show() puts up the view, changes go in through the model, the mix chain or a widget, and results
 * are read back from the chain, the view's focus or the widgets. Cards are found by a string key
 * whose prefix tells a source (s:), a mix (m:) and a device (d:) apart. Card positions are in
 * board points, which onViewport turns into viewport positions for the mouse. Where a change
 * arrives only through events, a test settles or pumps the main loop before it reads.
 */
#include "support/MixIds.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasBoardItems.h"
#include "ui/routing/RoutingCanvasStatusBar.h"
#include "ui/routing/RoutingFixture.h"
#include "ui/routing/inspector/RoutingCanvasInspector.h"
#include "ui/routing/inspector/RoutingCanvasMixPage.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

namespace olbrix::test {
namespace {

using DiagramView = RoutingFixture;

// The focus is driven from two sides, the model's selection and taps on the board. The same
// application gives a pending focus while it has no channel and a source focus once addA has run,
// so the order of these steps matters.
TEST_F(DiagramView, FocusFollowsTheSidebarAndTheInspectorIs322Wide)
{
    show();
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::mix(kMain)); // no system-mix source yet
    ASSERT_TRUE(view->inspector()->isVisible());
    EXPECT_EQ(view->inspector()->width(), RoutingCanvasView::kInspectorWidth);
    const int narrow = stage().width();

    model.select(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::pendingApp(model.world.appA));
    const QString a = addA();
    model.select(ChannelSelection { ChannelSelection::Output { model.world.headphones } });
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::device(uid(MixWorld::headphonesUID))); // even with no card
    EXPECT_FALSE(card(QStringLiteral("d:") + uid(MixWorld::headphonesUID)));
    // The device selected in between makes this a change of selection and not a repeat of the one
    // before addA.
    model.select(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::source(a));

    // A tap on empty board clears the focus and the board takes the width.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onViewport({ 600, 20 }));
    // Hiding the inspector makes Qt lay out again from a posted event, so the stage has its new
    // width only after settling.
    settle();
    EXPECT_FALSE(view->focus());
    EXPECT_FALSE(view->inspector()->isVisible());
    // The strict comparison with 2 taken off accepts a gain of one pixel less than the inspector's
    // width, and nothing smaller.
    EXPECT_GT(stage().width(), narrow + RoutingCanvasView::kInspectorWidth - 2);

    // A tap on a card focuses it.
    const QRectF mix = *stage().cardRect(QStringLiteral("m:main"));
    // The focus is empty here, so the mix can only have got it from this click.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onViewport(mix.center() + QPointF(0, 40)));
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::mix(kMain));
}

// The toolbar fits its nouns to the number ("1 mix", "1 source") while the status bar's text uses
// plurals throughout, so the two expected strings differ. Main counts as a mix: with two sends the
// toolbar reads 3.
TEST_F(DiagramView, BarsSummariseTheMix)
{
    show();
    EXPECT_EQ(toolbar().summaryLabel()->text(), QStringLiteral("1 mix \u00B7 0 sources"));
    auto* bar = view->statusBar();
    // Main is the only mix at this point, so its outputs are the whole total.
    const QString outputs = QString::number(chain().destinations().front().outputUIDs.size());
    EXPECT_EQ(bar->countsLabel()->text(),
        QStringLiteral("0 sources \u00B7 1 mixes \u00B7 %1 outputs").arg(outputs));
    chain().setOutputs({}, kMain);
    EXPECT_EQ(bar->countsLabel()->text(), QStringLiteral("0 sources \u00B7 1 mixes \u00B7 0 outputs"));

    // "New Send…" focuses the newest send and asks for its name: typing names it.
    item(toolbar().addButton(), QStringLiteral("New Send\u2026"))->trigger();
    // A second send, so that focusing the newest can be told from focusing the first.
    item(toolbar().addButton(), QStringLiteral("New Send\u2026"))->trigger();
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::mix(QStringLiteral("send.2")));
    QLineEdit* name = view->inspector()->findChild<RoutingCanvasInspector*>()->mixPage()->nameField();
    ASSERT_TRUE(name);
    // Asks the window for its focus widget rather than the field for hasFocus(), which would also
    // need the window to be active.
    EXPECT_EQ(name->window()->focusWidget(), name);
    EXPECT_EQ(name->selectedText(), QStringLiteral("Send 2"));
    // The default name is selected, so the first key replaces it. The chain is read with no Enter
    // and no change of focus, so the name must reach the mix while it is typed.
    QTest::keyClicks(name, QStringLiteral("Delay bus"));
    EXPECT_EQ(chain().destination(QStringLiteral("send.2"))->name, QStringLiteral("Delay bus"));
    EXPECT_EQ(toolbar().summaryLabel()->text(), QStringLiteral("3 mixes \u00B7 0 sources"));
    chain().removeSend(QStringLiteral("send.2"));
    addA();
    EXPECT_EQ(toolbar().summaryLabel()->text(), QStringLiteral("2 mixes \u00B7 1 source"));

    // A source added is focused; in the menu it then reads as in the mix and cannot be chosen again.
    view->setFocusTo(std::nullopt);
    item(toolbar().addButton(), QStringLiteral("System Mix"))->trigger();
    const QAction* added = item(toolbar().addButton(), QStringLiteral("System Mix"));
    EXPECT_TRUE(added->isChecked());
    EXPECT_FALSE(added->isEnabled());
    item(toolbar().addButton(), QStringLiteral("System Mix"))->trigger();
    // Two channels are the application from addA and one system mix: triggering the disabled entry
    // added no third.
    EXPECT_EQ(chain().channels().size(), 2u);
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::source(QStringLiteral("sys")));
}

// The latency label needs both an engaged chain and an output on Main. The test takes each away in
// turn and checks that the label goes, while the engage button's text and fill tell the states
// apart.
TEST_F(DiagramView, RecordIsThereForSourcesOnlyAndLatencyOnlyWhileEngaged)
{
    show(ChannelSelection { ChannelSelection::Output { model.world.speakers } });
    EXPECT_FALSE(toolbar().recordButton()->isVisible());
    model.select(ChannelSelection {});
    EXPECT_TRUE(toolbar().recordButton()->isVisible());
    EXPECT_EQ(toolbar().recordButton()->text(), QStringLiteral("Record"));

    // An output of 592 frames at 48 kHz: 12.3 ms.
    hal::DeviceDescription slow;
    slow.uid = "mix.slow";
    slow.name = "Slow Output";
    slow.outputStreams = { 2 };
    slow.latencyFrames = 592;
    const hal::ObjectID id = model.world.server().addDevice(slow);
    // The model's device list catches up as the main loop runs, so the test waits for the new id
    // before it routes Main there.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        return std::ranges::any_of(model.outputDevices(), [id](const auto& d) { return d.id == id; });
    }));
    chain().setOutputs({ QStringLiteral("mix.slow") }, kMain);
    addA();
    QLabel* latency = view->statusBar()->latencyLabel();
    EXPECT_FALSE(latency->isVisible());
    toolbar().engageButton()->click();
    ASSERT_TRUE(chain().isEngaged()) << chain().statusLine().toStdString();
    EXPECT_EQ(toolbar().engageButton()->text(), QStringLiteral("Engaged"));
    chain().refreshMeters(); // the controller's meter tick reads the latency
    EXPECT_TRUE(latency->isVisible());
    // Main's latency holds the output's 592 frames (12.3 ms) and its edge ring's delay.
    EXPECT_GE(chain().latencyMs(), 592.0 / 48.0);
    // The expected text is built from the chain's own figure and not from 12.3, since the ring's
    // delay comes on top.
    EXPECT_EQ(latency->text(),
        QStringLiteral("\u00B7 ") + QString::asprintf("%.1f ms", chain().latencyMs())
            + QStringLiteral(" to your speakers"));
    // Main left with no output reaches no speakers, however long its rings delay.
    chain().setOutputs({}, kMain);
    chain().refreshMeters();
    // Losing the last output does not disengage the chain; only the button's text and colour
    // change.
    ASSERT_TRUE(chain().isEngaged());
    EXPECT_EQ(toolbar().engageButton()->text(), QStringLiteral("Engaged \u2014 no output"));
    EXPECT_FALSE(latency->isVisible()) << latency->text().toStdString();
    // The button's fill, as drawn beside its dot: the status bar's red, not the engaged green.
    const auto fill = [this] {
        // The grabbed image is in device pixels, so the point is scaled: at a ratio of 2, a button
        // 30 high is read at (6, 30).
        QPushButton* button = toolbar().engageButton();
        return button->grab().toImage().pixelColor(
            3 * button->devicePixelRatio(), button->height() / 2 * button->devicePixelRatio());
    };
    // Within a step of the colour the style sheet gives (the style draws it through a gradient).
    const auto near = [](const QColor& a, const QColor& b) {
        // Each channel is held to 16 steps on its own, so a match in two cannot make up for a miss
        // in the third.
        return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16
            && std::abs(a.blue() - b.blue()) <= 16;
    };
    EXPECT_PRED2(near, fill(), Contrast::readableFill(Native::bad, Qt::white));
    // Giving the output back while still engaged must restore the latency and the green fill
    // without another press of the button.
    chain().setOutputs({ QStringLiteral("mix.slow") }, kMain);
    chain().refreshMeters();
    EXPECT_TRUE(latency->isVisible());
    EXPECT_PRED2(near, fill(), Contrast::readableFill(Native::good, Qt::white));
    toolbar().engageButton()->click();
    EXPECT_FALSE(chain().isEngaged());
    EXPECT_FALSE(latency->isVisible());
    EXPECT_EQ(toolbar().engageButton()->text(), QStringLiteral("Engage"));
}

// A click changes the zoom by 10 points of a per cent. Three from 100% give 70%; five more would
// give 20% but stop at 50%, and nine up from 100% would give 190% but stop at 160%.
TEST_F(DiagramView, ZoomButtons)
{
    show();
    auto* label = stage().zoomResetButton();
    for (int i = 0; i < 3; ++i)
        stage().zoomOutButton()->click();
    EXPECT_EQ(label->text(), QStringLiteral("70%"));
    for (int i = 0; i < 5; ++i)
        stage().zoomOutButton()->click();
    EXPECT_EQ(label->text(), QStringLiteral("50%"));
    // Compared exactly: the limit must be the value itself, with no rounding error left over from
    // the repeated steps.
    EXPECT_EQ(view->zoom(), 0.5);
    EXPECT_EQ(stage().board()->transform().m11(), 0.5);
    label->click();
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    for (int i = 0; i < 9; ++i)
        stage().zoomInButton()->click();
    EXPECT_EQ(label->text(), QStringLiteral("160%"));
    EXPECT_EQ(view->zoom(), 1.6);
    // At the board's corners, in a band under it: not in the scene, never over a card.
    const QRect board = stage().board()->geometry();
    for (QWidget* control : { stage().zoomControls(), stage().tidyControl() }) {
        const QRect at(control->mapTo(&stage(), QPoint(0, 0)), control->size());
        EXPECT_GE(at.top(), board.bottom());
    }
    EXPECT_LT(stage().zoomControls()->x(), stage().tidyControl()->x());
}

TEST_F(DiagramView, CardsMoveByBoardPointsAtAnyZoomAndShortPressesAreTaps)
{
    const QString a = addA();
    show({}, { 1300, 900 });
    // With the focus cleared first, the source focus checked after the short press can only come
    // from that press.
    view->setFocusTo(std::nullopt);
    view->setZoom(1.5);
    settle();
    const QString key = QStringLiteral("s:") + a;
    const QRectF before = *stage().cardRect(key);
    const QPointF grip = before.topLeft() + QPointF(90, 120);

    dragOnScreen(grip, { 10, 0 }); // 6.7 board points: no move, a tap
    EXPECT_EQ(*stage().cardRect(key), before);
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::source(a));
    EXPECT_TRUE(stage().moved().isEmpty());

    // The short press left the card in place, so the same grip still lies on it.
    dragOnScreen(grip, { 30, 0 });
    // 30 screen pixels at zoom 1.5 are 30 / 1.5 = 20 board points. One screen pixel is 0.67
    // points, so the tolerance of 0.7 allows for rounding by a single pixel.
    EXPECT_NEAR(stage().cardRect(key)->left(), before.left() + 20, 0.7);
    // The cable follows the moved card.
    const auto wires = stage().wires();
    ASSERT_FALSE(wires.isEmpty());
    // The cable's first end sits at the card's horizontal centre, so the rect is read afresh after
    // the move.
    EXPECT_NEAR(wires[0].a.x(), stage().cardRect(key)->center().x(), 1e-9);
}

// Tidy's look and the caption's depend on whether a card has an offset, not on where it stands.
// The offset is dropped in two ways here: by the Tidy button and by changing the mode.
TEST_F(DiagramView, TidyAndModesPutCardsBack)
{
    const QString a = addA();
    show({}, { 1300, 900 });
    // The cast is unchecked, so the tidy control must carry an opacity effect. The pointer is read
    // again after the drag, so the view must adjust that effect in place: setting a new one would
    // delete it.
    auto* tidyEffect = static_cast<QGraphicsOpacityEffect*>(stage().tidyControl()->graphicsEffect());
    EXPECT_FALSE(stage().tidyButton()->isEnabled());
    EXPECT_DOUBLE_EQ(tidyEffect->opacity(), 0.45);
    EXPECT_DOUBLE_EQ(stage().captionOpacity(), 1.0);

    const QString key = QStringLiteral("s:") + a;
    const QRectF home = *stage().cardRect(key);
    const double width = stage().boardSize().width();
    dragOnScreen(home.center(), { 300, 0 });
    // The board grows to keep 40 points to the right of the moved card, and shrinks to its first
    // width once the card is back.
    EXPECT_EQ(stage().boardSize().width(), stage().cardRect(key)->right() + 40);
    EXPECT_TRUE(stage().tidyButton()->isEnabled());
    EXPECT_DOUBLE_EQ(tidyEffect->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(stage().captionOpacity(), 0.35);
    dragOnScreen(stage().cardRect(key)->center(), { -300, 0 }); // back: still an offset
    EXPECT_DOUBLE_EQ(stage().captionOpacity(), 0.35);
    EXPECT_EQ(stage().boardSize().width(), width);

    stage().tidyButton()->click();
    EXPECT_EQ(*stage().cardRect(key), home);
    EXPECT_FALSE(stage().tidyButton()->isEnabled());
    EXPECT_DOUBLE_EQ(stage().captionOpacity(), 1.0);

    // A fresh offset, so that the empty moved() below shows the change of mode dropping it.
    dragOnScreen(home.center(), { 0, 200 });
    toolbar().mixerButton()->click();
    EXPECT_EQ(view->mode(), RoutingCanvasMode::mixer);
    EXPECT_TRUE(stage().moved().isEmpty());
    // Mixer mode places its cards by its own layout, so the expected rect is spelled out instead
    // of taken from home.
    EXPECT_EQ(*stage().cardRect(key), QRectF(26, 74, 176, 208));
    EXPECT_TRUE(stage().wires().isEmpty());
    EXPECT_TRUE(toolbar().mixerButton()->isChecked());
    EXPECT_FALSE(toolbar().diagramButton()->isChecked());
}

TEST_F(DiagramView, AnUnpluggedOutputLosesItsCardAndCablesAtOnce)
{
    addA();
    const QString usb = uid(MixWorld::usbUID);
    const QString speakers = uid(MixWorld::speakersUID);
    chain().setOutputs({ speakers, usb }, kMain);
    chain().addSend();
    chain().setOutputs({ usb }, QStringLiteral("send.1"));
    show();
    // Two mixes on the USB interface: one card, in first-reference order.
    QStringList used;
    for (const auto& d : stage().devices())
        used.append(d.uid);
    EXPECT_EQ(used, QStringList({ speakers, usb }));
    EXPECT_TRUE(card(QStringLiteral("d:") + usb));

    model.world.server().removeDevice(model.world.usb);
    // The removal reaches the view through the main loop. The cables are read with no further wait
    // once the card is gone, so both must go in the same update.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !card(QStringLiteral("d:") + usb); }));
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, QStringList({ speakers, usb })); // the mix keeps it
    const QRectF main = *stage().cardRect(QStringLiteral("m:main"));
    int fromMain = 0;
    // A cable belongs to Main if it starts on the bottom edge of Main's card. The send lost its
    // only output, so it has no outgoing cable that could be counted by mistake.
    for (const auto& w : stage().wires())
        if (w.a.y() == main.bottom()) {
            ++fromMain;
            EXPECT_EQ(w.a.x(), main.center().x());
        }
    EXPECT_EQ(fromMain, 1);
}

TEST_F(DiagramView, AHotCableIsDrawnInTheDeepAccent)
{
    const QString a = addA();
    show(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    ASSERT_EQ(view->focus(), RoutingCanvasFocus::source(a));
    const auto wires = stage().wires();
    ASSERT_EQ(wires.size(), 2); // A → Main, Main → speakers
    // Only the focused source's own cable is hot, not the one that carries its sound on from Main.
    EXPECT_TRUE(wires[0].isHot);
    EXPECT_FALSE(wires[1].isHot);
    // The viewport is grabbed and not the whole board widget, so that onViewport's positions fit
    // the image once scaled by its pixel ratio.
    const QImage shot = stage().board()->viewport()->grab().toImage();
    const QPoint middle = onViewport((wires[0].a + wires[0].b) / 2) * shot.devicePixelRatio();
    bool found = false;
    // Smoothing blends the cable's edges with the background, so the pure accent colour is looked
    // for in a 5 × 5 pixel square around the middle.
    for (int dx = -2; dx <= 2 && !found; ++dx)
        for (int dy = -2; dy <= 2 && !found; ++dy)
            found = QColor(shot.pixel(middle + QPoint(dx, dy))) == Native::accentDeep;
    EXPECT_TRUE(found) << "#0071E3 on the hot cable";
}

TEST_F(DiagramView, PlaceholderStandsInForNoSource)
{
    show();
    ASSERT_TRUE(card(QStringLiteral("ph")));
    EXPECT_EQ(*stage().cardRect(QStringLiteral("ph")), *stage().geometry().placeholder);
    const QRectF home = *stage().cardRect(QStringLiteral("ph"));
    // Far more than the 20 points that move a source card, so it is the placeholder that refuses
    // the drag, not a press too short to count.
    dragOnScreen(home.center(), { 60, 60 }); // never moves
    EXPECT_EQ(*stage().cardRect(QStringLiteral("ph")), home);
    addA();
    EXPECT_FALSE(card(QStringLiteral("ph")));
}

} // namespace
} // namespace olbrix::test

namespace olbrix::test {
namespace {

// The target lives as long as the sheet: requestPlugin sets it, and both a pick and a cancel must
// clear it.
TEST_F(DiagramView, ThePickerAddsToItsTargetAndClosesOnPickOrCancel)
{
    show();
    view->requestPlugin(kMain);
    ASSERT_TRUE(view->pluginSheet());
    EXPECT_EQ(view->pluginTarget(), RoutingCanvasPluginTarget { kMain });
    view->pluginSheet()->cancelButton()->click();
    settle();
    EXPECT_FALSE(view->pluginSheet());
    EXPECT_FALSE(view->pluginTarget());
    EXPECT_TRUE(chain().destination(kMain)->chain.isEmpty());

    view->requestPlugin(QStringLiteral("send.9")); // gone meanwhile: passed on, the mix ignores it
    // The sheet has rows to pick only after the catalogue has finished, and the check below keeps
    // pick(0) from running on an empty list.
    model.lastCatalog()->finish();
    ASSERT_FALSE(view->pluginSheet()->shown().empty());
    view->pluginSheet()->pick(0);
    settle();
    EXPECT_FALSE(view->pluginSheet());
    EXPECT_FALSE(view->pluginTarget());
    // Adding a plug-in can still be under way after the pick, so an empty chain proves something
    // only once the mix is no longer busy.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    EXPECT_TRUE(chain().destination(kMain)->chain.isEmpty());
}

} // namespace
} // namespace olbrix::test
