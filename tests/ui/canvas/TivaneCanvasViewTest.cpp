/*
 * Drives the canvas with real key and mouse events over a simulated audio world, then checks the
 * view's state, the model behind it and the level each device hears. A test usually builds the mix
 * through model.chain(), shows the view, acts, and calls settle() or run() before it reads,
 * because the canvas catches up with the model through the event loop. Nodes are addressed by
 * strings such as "bus.main" or "src." plus a source id, and the same strings serve as the
 * selection. Effects load asynchronously, so reads of a plug-in chain wait until the chain is no
 * longer busy.
 */
#include "CanvasWorld.h"
#include "platform/au/effects/GainUnit.h"
#include "ui/canvas/TivaneCanvasSelection.h"
#include "ui/canvas/graph/TivaneCanvasSnapshot.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix::test {
namespace {

using TivaneCanvasView = olbrix::TivaneCanvasView;

class CanvasView : public CanvasFixture {
protected:
    // App A alone feeds Main (on the speakers); a send plays A to the USB interface.
    QString sendWithAOnUSB()
    {
        // The reference stays good for the whole helper, and the steps depend on each other: the
        // channel and the send must both exist before a route between them can be toggled.
        // toggleRoute() flips the route, so it is called once; a second call would take A out of
        // the send again.
        auto& chain = model.chain();
        chain.addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
        chain.addSend();
        // A new send is appended, so back() is the one just added. Its id is read here, before
        // anything else can add a destination.
        const QString send = chain.destinations().back().id;
        chain.toggleRoute(appSourceID(), send);
        chain.setOutputs({ usbUID() }, send);
        return send;
    }
};

TEST_F(CanvasView, OpensOnMainsBusForTheSystemMixAndFollowsTheSidebar)
{
    // With no selection given, the view opens on the system mix, whose node is Main's bus. The
    // zoom in the state has to equal the board's own from the first showing.
    auto& v = show();
    EXPECT_EQ(v.state().selectedID, "bus.main");
    EXPECT_EQ(v.state().zoom, v.board()->view().zoom);
    EXPECT_EQ(v.inspectorColumn()->width(), TivaneCanvasView::kInspectorWidth);
    EXPECT_TRUE(v.graph().node(QStringLiteral("bus.main")));

    // An application that is not a source: nothing selected; adding it does not select it.
    model.select(ChannelSelection { AppSource { model.world.appA } });
    settle();
    EXPECT_FALSE(v.state().selectedID);
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    settle();
    EXPECT_FALSE(v.state().selectedID);
    // The application is already the model's selection, so selecting it again would change
    // nothing. Going to the empty selection and back makes a change the view can follow, now that
    // the source has a node.
    model.select(ChannelSelection {});
    model.select(ChannelSelection { AppSource { model.world.appA } });
    settle();
    EXPECT_EQ(v.state().selectedID, "src." + appSourceID());

    // An output no mix plays to clears the selection; one Main plays to selects its node.
    model.select(ChannelSelection { ChannelSelection::Output { model.world.usb } });
    settle();
    EXPECT_FALSE(v.state().selectedID);
    // setOutputs() replaces Main's list, so from here Main plays to the USB interface alone. That
    // interface is still the selected output, which is why the headphones are selected in between.
    model.chain().setOutputs({ usbUID() }, MasterChainController::mainID);
    model.select(ChannelSelection { ChannelSelection::Output { model.world.headphones } });
    model.select(ChannelSelection { ChannelSelection::Output { model.world.usb } });
    settle();
    EXPECT_EQ(v.state().selectedID, "out." + usbUID());
    // An output node is not a destination itself; the focus goes to the mix that plays to it, here
    // Main.
    EXPECT_EQ(v.focusDestID(), MasterChainController::mainID);
}

TEST_F(CanvasView, RendersOnlyWhileOnScreen)
{
    auto& v = show();
    // Hiding comes before the change to the chain, so the events processed next would draw the new
    // source if a hidden view still rendered. Showing the view again must be enough to catch up,
    // with no further change to the model.
    v.hide();
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    QApplication::processEvents();
    EXPECT_FALSE(v.graph().node("src." + appSourceID()));
    v.show();
    QApplication::processEvents();
    EXPECT_TRUE(v.graph().node("src." + appSourceID()));
}

// These rules are static functions of a selection or a graph, so the test needs neither the
// fixture nor a window.
TEST(CanvasSelectionRules, RecordSourcesAndFocus)
{
    using Selection = ChannelSelection;
    EXPECT_EQ(TivaneCanvasSelection::recordSource(Selection { AppSource { 7 } }),
        SourceKind { AppSource { 7 } });
    EXPECT_EQ(TivaneCanvasSelection::recordSource(Selection { InputDeviceSource { 3 } }),
        SourceKind { InputDeviceSource { 3 } });
    // An output is not a source, so it records the system mix, as the empty selection does. The
    // number 3 is the same as the input's above: the kind decides, not the number.
    EXPECT_EQ(TivaneCanvasSelection::recordSource(Selection { Selection::Output { 3 } }), SourceKind { SystemMixSource {} });
    EXPECT_EQ(TivaneCanvasSelection::recordSource(Selection {}), SourceKind { SystemMixSource {} });

    // Two destinations are all the graph needs here. The send's id has a dot of its own, so
    // "rack.send.1" has to lose only its first part: cut at the last dot it would give "1", which
    // is no destination.
    TivaneCanvasSnapshot snapshot;
    MixDestination main;
    main.id = "main";
    main.isMain = true;
    MixDestination send;
    send.id = "send.1";
    snapshot.destinations = { main, send };
    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(TivaneCanvasSelection::focusDestID(graph, std::nullopt), "main");
    EXPECT_EQ(TivaneCanvasSelection::focusDestID(graph, QStringLiteral("rack.send.1")), "send.1");
    EXPECT_EQ(TivaneCanvasSelection::focusDestID(graph, QStringLiteral("bus.send.1")), "send.1");
    // A node that belongs to no mix, an id that is not in the graph and no selection at all fall
    // back to Main, so the focus always names a destination in these cases.
    EXPECT_EQ(TivaneCanvasSelection::focusDestID(graph, QStringLiteral("clk")), "main");
    EXPECT_EQ(TivaneCanvasSelection::focusDestID(graph, QStringLiteral("gone")), "main");
}

TEST_F(CanvasView, SpaceEngagesTheMixAndHearsAOnceThenDisengages)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    // Simulated time has to pass before there is a level to measure. The tolerance of 0.03 allows
    // for the measurement but not for a second copy of the tone on top of the first.
    run(1.0);
    // Muted at its own output and played by the mix: once, at its own level.
    EXPECT_NEAR(heard(model.world.speakers), MixWorld::kToneLevel, 0.03);
    EXPECT_TRUE(view->board()->isEngaged());

    key(Qt::Key_Space);
    EXPECT_FALSE(model.chain().isEngaged());
    EXPECT_FALSE(view->board()->isEngaged());
}

TEST_F(CanvasView, AnUnpluggedSendDeviceReadsMissingOnceTheInventoryPublishes)
{
    sendWithAOnUSB();
    auto& v = show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged());
    const QString usbNode = "out." + usbUID();
    ASSERT_TRUE(v.graph().node(usbNode));
    // The device's real name is checked first, so that "Missing device" below is known to be a
    // change.
    EXPECT_EQ(v.graph().node(usbNode)->title, model.device(model.world.usb).name);

    ASSERT_TRUE(model.world.server().removeDevice(model.world.usb));
    // The mix still lists it; only the inventory says it is gone.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto& all = model.deviceInventory.devices();
        return std::none_of(
            all.begin(), all.end(), [&](const AudioDeviceInfo& d) { return d.uid == usbUID(); });
    }));
    settle();
    // The node is looked up afresh, since rendering may have replaced the graph that the earlier
    // one belonged to. It is still found because its id comes from the uid in the send's output
    // list, which the unplugging did not touch.
    const TivaneCanvasNode* gone = v.graph().node(usbNode);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->title, "Missing device");
    EXPECT_EQ(gone->subtitle, "not connected");
    EXPECT_TRUE(gone->warn);
}

TEST_F(CanvasView, CtrlRRecordsTheSelectedSourceAndStopsATakeBegunElsewhere)
{
    auto& v = show(ChannelSelection { ChannelSelection::Output { model.world.speakers } });
    // loadedCapture() only reports a controller that exists, whereas capture() makes one when
    // there is none. Using capture() here would hide a view that creates it while rendering.
    EXPECT_FALSE(model.loadedCapture()); // rendering made none
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(model.loadedCapture());
    EXPECT_TRUE(model.loadedCapture()->isRecording()) << model.loadedCapture()->statusLine().toStdString();
    // The selected output is no source, so the take is of the system mix.
    EXPECT_EQ(model.loadedCapture()->source(), CaptureController::Source { SourceKind { SystemMixSource {} } });
    EXPECT_TRUE(v.state().captureArmed);
    run(0.3);
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(model.loadedCapture()->isRecording());

    // Begun elsewhere (the capture window, say), stopped here.
    CaptureController& capture = model.capture();
    capture.setSource(CaptureController::TestTone {});
    capture.record();
    ASSERT_TRUE(capture.isRecording());
    settle();
    // The key stops whatever runs before it considers the selection. The source is still the test
    // tone afterwards, which shows that no new take of the system mix was set up in its place.
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(capture.isRecording());
    EXPECT_EQ(capture.source(), CaptureController::Source { CaptureController::TestTone {} });
}

TEST_F(CanvasView, CaptureMadeElsewhereReachesTheCanvas)
{
    auto& v = show();
    EXPECT_FALSE(v.capture());
    // This call creates the controller. The view holds none until it has settled, and then must
    // hold this very object, which is why addresses are compared.
    CaptureController& capture = model.capture();
    settle();
    EXPECT_EQ(v.capture(), &capture);
    capture.setSource(CaptureController::TestTone {});
    capture.record();
    run(0.3);
    settle();
    EXPECT_NE(v.graph().node(QStringLiteral("rec"))->subtitle, "idle");
    capture.stop();
}

TEST_F(CanvasView, DeleteRemovesASourceOrASendAndNothingElse)
{
    const QString send = sendWithAOnUSB();
    // Main's output is set explicitly so that the speakers' node in the list below exists,
    // whatever the default output is.
    model.chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    auto& v = show();
    key(Qt::Key_Space);
    run(1.0);
    // The send must be heard first; otherwise its silence after the removal would prove nothing.
    ASSERT_GT(heard(model.world.usb), 0.2);

    // Main, its rack, an output, a tool: nothing.
    const QStringList kept { "bus.main", "rack.main", "out." + speakersUID(), "clk", "mtr",
        "rec" };
    // The counts are Main plus one send, and the one application. The selection has to survive as
    // well, because a key that removes nothing must not deselect either.
    for (const auto& id : kept) {
        v.setSelectedID(id);
        key(Qt::Key_Delete);
        EXPECT_EQ(model.chain().destinations().size(), 2u) << id.toStdString();
        EXPECT_EQ(model.chain().channels().size(), 1u) << id.toStdString();
        EXPECT_EQ(v.state().selectedID, id);
    }

    // The send's rack, by Backspace: the send goes and its device falls silent.
    v.setSelectedID("rack." + send);
    key(Qt::Key_Backspace);
    EXPECT_EQ(model.chain().destinations().size(), 1u);
    EXPECT_FALSE(v.state().selectedID);
    // The level can only fall once time has passed without the send.
    run(1.0);
    EXPECT_LT(heard(model.world.usb), 0.005);

    v.setSelectedID("src." + appSourceID());
    key(Qt::Key_Delete);
    EXPECT_TRUE(model.chain().channels().empty());
    EXPECT_FALSE(v.state().selectedID);
}

TEST_F(CanvasView, DeletingAPluginDoesNothing)
{
    auto& v = show();
    v.requestPlugin(MasterChainController::mainID);
    settle();
    ASSERT_TRUE(v.pluginSheet());
    // The sheet lists nothing until its catalogue has answered, so finish() comes before pick(0).
    // The pick only starts the load; the slot can be read when the chain is no longer busy.
    model.lastCatalog()->finish();
    v.pluginSheet()->pick(0);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    settle();
    const auto inserted = model.chain().destination(MasterChainController::mainID)->chain.slotList();
    ASSERT_EQ(inserted.size(), 1u);
    // A plug-in's node id ends in its slot's uuid in capitals without braces. QUuid writes lower
    // case, hence toUpper().
    const QString plugin = "plug.main." + inserted[0].id.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(v.graph().node(plugin));
    v.setSelectedID(plugin);
    key(Qt::Key_Delete);
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->chain.slotList().size(), 1u);
    EXPECT_EQ(v.state().selectedID, plugin);
}

TEST_F(CanvasView, TypedSpaceAndBackspaceBelongToTheFocusedTextField)
{
    const QString send = sendWithAOnUSB();
    auto& v = show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged());
    // An engaged mix and a selected send give a stray Space or Delete something to act on, so a
    // key that slips past the field would be noticed.
    v.setSelectedID("bus." + send);
    settle();

    auto* field = new QLineEdit(QStringLiteral("Send"));
    v.inspectorSlot()->addWidget(field);
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // The cursor starts at the end of "Send": Space makes "Send ", Backspace takes the space away,
    // and Delete has nothing after the cursor. After Home, Delete removes the "S" and leaves
    // "end", which proves that the keys do reach the field.
    key(Qt::Key_Space);
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_TRUE(model.chain().isEngaged());
    EXPECT_EQ(model.chain().destinations().size(), 2u);
    EXPECT_EQ(field->text(), "Send");
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    EXPECT_EQ(field->text(), "end");
    // The canvas's keys are the board's alone: Ctrl+T in a text field does not tidy.
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(v.state().fitToken, 0);

    // Focus back on the board: the keys are the canvas's again.
    v.board()->setFocus();
    key(Qt::Key_Space);
    EXPECT_FALSE(model.chain().isEngaged());
}

TEST_F(CanvasView, CtrlTForgetsDraggedPositionsAndFitsAgain)
{
    auto& v = show();
    const auto fitted = v.board()->view();
    // Zooming away from the fit first makes the return to it visible; without this the comparison
    // would hold even if the key did nothing.
    v.board()->stepZoom(0.3);
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(v.board()->view(), fitted); // even with nothing dragged

    v.board()->stepZoom(0.3);
    // The point lies 66 to the right of and 38 below the node's position, and toBoard() converts
    // it with the zoom now in force. The mouse does not move between press and release, yet the
    // click leaves one entry in moved.
    QTest::mouseClick(v.board(), Qt::LeftButton, {},
        v.board()->toBoard(v.graph().positions.value("clk") + QPointF(66, 38)).toPoint());
    settle();
    EXPECT_EQ(v.state().selectedID, "clk");
    EXPECT_EQ(v.state().moved.size(), 1);
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(v.state().moved.isEmpty());
    EXPECT_EQ(v.board()->view(), fitted);
}

TEST_F(CanvasView, APickedTrimGoesIntoTheTargetChainAndCancelAddsNothing)
{
    const QString send = sendWithAOnUSB();
    auto& v = show();
    key(Qt::Key_Space);
    run(1.0);
    // The level without the insert is the reference for the gain measured at the end.
    const double before = heard(model.world.usb);
    ASSERT_GT(before, 0.2);

    // Cancel first: nothing added, the target cleared.
    v.requestPlugin(send);
    settle();
    ASSERT_TRUE(v.pluginSheet());
    EXPECT_EQ(v.state().pluginTarget, TivaneCanvasPluginTarget { send });
    v.pluginSheet()->cancelButton()->click();
    settle();
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_FALSE(v.state().pluginTarget);
    EXPECT_TRUE(model.chain().destination(send)->chain.isEmpty());

    v.requestPlugin(send);
    settle();
    ASSERT_TRUE(v.pluginSheet());
    model.lastCatalog()->finish();
    // The row is found by the code in the effect's id, not by a fixed place in the list. If there
    // is no match, trim stays -1 and the test stops before it could pick a wrong row.
    int trim = -1;
    for (std::size_t i = 0; i < v.pluginSheet()->shown().size(); ++i)
        if (v.pluginSheet()->shown()[i].id.contains(QStringLiteral(":7472696d:")))
            trim = int(i);
    ASSERT_GE(trim, 0);
    v.pluginSheet()->pick(trim);
    settle();
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_FALSE(v.state().pluginTarget);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    const auto inserted = model.chain().destination(send)->chain.slotList();
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_TRUE(model.chain().destination(MasterChainController::mainID)->chain.isEmpty());

    const auto unit = model.chain().loadedUnit(inserted[0].id, send);
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    run(1.0);
    // The ratio of the two levels is turned into decibels: a fall from 0.25 to 0.125 would give 20
    // * log10(0.5), about -6.02, which is within 0.1 of the gain set. Using the ratio keeps the
    // tone's own level out of the result.
    EXPECT_NEAR(20 * std::log10(heard(model.world.usb) / before), -6.0, 0.1);
}

} // namespace
} // namespace olbrix::test

namespace olbrix::test {
namespace {

// A sheet cancelled before the window system answered its showing: the keys stay with the canvas
// (the late answer does not leave the hidden sheet active), and the next opening is a new
// presentation: no search, any maker, the whole catalogue.
TEST_F(CanvasView, ASheetClosedAtOnceLeavesTheKeysAndOpensAfreshNextTime)
{
    auto& v = show();
    v.board()->setFocus();
    // Nothing is settled between the request and the cancel, so the sheet closes before its
    // showing has been processed. The "zz" typed in between is a search that must be gone at the
    // next opening.
    v.requestPlugin(MasterChainController::mainID);
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    sheet->searchField()->setText(QStringLiteral("zz"));
    sheet->cancelButton()->click();
    settle();
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_EQ(QApplication::activeWindow(), v.window());
    EXPECT_EQ(QApplication::focusWidget(), v.board());

    v.requestPlugin(MasterChainController::mainID);
    settle();
    ASSERT_TRUE(v.pluginSheet());
    model.lastCatalog()->finish();
    settle();
    EXPECT_TRUE(v.pluginSheet()->searchField()->text().isEmpty());
    EXPECT_EQ(v.pluginSheet()->makerMenu()->currentIndex(), 0);
    // With no search and the first maker entry, nothing is filtered, so the sheet lists as many
    // effects as the catalogue holds.
    EXPECT_EQ(v.pluginSheet()->shown().size(), model.lastCatalog()->catalogue()->all().size());
    v.pluginSheet()->reject();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), v.window());
}

} // namespace
} // namespace olbrix::test
