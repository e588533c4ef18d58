/*
 * Exercises the main window through a running shell application: the tests press shortcuts, click
 * widgets or change the emulated audio server, then read what the window, its sidebar and its
 * toolbar show. The helpers build on one another: press() finds an action by its keys and triggers
 * it, while row() searches by key the tree that rail() reaches. Device and process changes on the
 * server arrive in the model later, so they are waited for with pumpMainUntil() before readings
 * are compared. Many tests begin with Ctrl+2, because the console style shows both the sidebar and
 * the list view.
 */
#include "FakeMixParts.h"
#include "ShellFixture.h"
#include "app/capture/CaptureController.h"
#include "app/permissions/CapturePermission.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/list/ChannelView.h"
#include "ui/list/MixSection.h"
#include "ui/list/OutputDeviceDetail.h"
#include "ui/list/RecordSection.h"
#include "ui/shell/EngageToolbarButton.h"
#include "ui/shell/MenuBarMenu.h"
#include "ui/shell/PairMenu.h"
#include "ui/shell/RailRow.h"
#include "ui/shell/SourceRailView.h"
#include "ui/shell/StylePicker.h"
#include "ui/strips/TivaneStripsAddTile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

namespace olbrix {
namespace {

class MainWindowTest : public test::ShellFixture {
protected:
    void SetUp() override { start(); }

    ViewStyle stored() { return shell->styles().currentStyle(); }

    // What a key press does: triggers the one window action bound to those keys.
    void press(const QKeySequence& keys)
    {
        // Gathers every enabled match instead of stopping at the first, so keys bound twice fail
        // here; Qt treats such a shortcut as ambiguous and triggers neither action. The assertion
        // below leaves only this helper, so a failed press marks the test as failed but does not
        // stop it.
        QList<QAction*> bound;
        for (QAction* action : window().findChildren<QAction*>()) {
            if (action->shortcut() == keys && action->isEnabled())
                bound.append(action);
        }
        ASSERT_EQ(bound.size(), 1) << keys.toString().toStdString();
        bound.first()->trigger();
    }

    QTreeWidget* rail()
    {
        return window().sidebar()->findChild<QTreeWidget*>(QStringLiteral("sourceRailList"));
    }

    // Searches the two levels of the rail, sections and then their rows, for the item whose key
    // role matches. Returns null when no row has the key, which callers use to wait for a row to
    // appear. The item belongs to the tree.
    QTreeWidgetItem* row(const QString& key)
    {
        QTreeWidget* list = rail();
        for (int s = 0; s < list->topLevelItemCount(); ++s) {
            for (int i = 0; i < list->topLevelItem(s)->childCount(); ++i) {
                if (list->topLevelItem(s)->child(i)->data(0, RailRole::key) == key)
                    return list->topLevelItem(s)->child(i);
            }
        }
        return nullptr;
    }
};

TEST_F(MainWindowTest, OpensAtItsDefaultSizeAndShrinksNoFurtherThanItsMinimum)
{
    EXPECT_EQ(window().size(), QSize(1280, 800));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("OLBRIX"));
    window().resize(400, 300);
    // Qt raises a requested size to the widget's minimum, so asking for 400 by 300 ends at 960 by
    // 620.
    EXPECT_EQ(window().size(), QSize(960, 620));
}

// A style's view still waiting for its deletion when the window goes goes with it, before the
// model it reads: left behind, the desktop's next palette change reached it with its model gone.
TEST_F(MainWindowTest, AReplacedStyleViewGoesWithItsWindow)
{
    QPointer<QWidget> replaced = window().detail();
    ASSERT_TRUE(replaced);
    // The switch puts a new detail in place at once but leaves the old one waiting for deferred
    // deletion, so both views exist from here on. The guarded pointers turn null when their
    // widgets are destroyed.
    shell->styles().setCurrentStyle(ViewStyle::console);
    ASSERT_TRUE(replaced) << "deleted later, from the event loop";
    QPointer<QWidget> shown = window().detail();
    // No events run between the switch and this point, so the replaced view can only disappear
    // because the window's own destruction takes it along. If it had lost its parent when it was
    // replaced, the first check below would fail.
    shell.reset();
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(shown);
    QApplication::setPalette(QApplication::palette());
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, StyleShortcutsSwitchAndStoreTheStyle)
{
    // First launch: canvas, dark, without a sidebar; the picker checks Canvas of Canvas | Console.
    EXPECT_EQ(window().shownStyle(), ViewStyle::canvas);
    EXPECT_TRUE(window().prefersDarkAppearance());
    EXPECT_FALSE(window().sidebar()->isVisible());
    EXPECT_EQ(window().stylePicker()->segment(StylePair::Slot::a)->text(), QStringLiteral("Canvas"));
    EXPECT_EQ(window().stylePicker()->segment(StylePair::Slot::b)->text(), QStringLiteral("Console"));
    EXPECT_TRUE(window().stylePicker()->segment(StylePair::Slot::a)->isChecked());

    press(QKeySequence(QStringLiteral("Ctrl+2")));
    EXPECT_EQ(stored(), ViewStyle::console);
    // Read through a separate QSettings object, so this checks the stored value and not just what
    // the style model holds in memory.
    EXPECT_EQ(QSettings().value(QStringLiteral("ui.style")).toString(), QStringLiteral("console"));
    EXPECT_EQ(window().shownStyle(), ViewStyle::console);
    EXPECT_TRUE(window().sidebar()->isVisible());
    EXPECT_FALSE(window().prefersDarkAppearance());
    EXPECT_TRUE(window().stylePicker()->segment(StylePair::Slot::b)->isChecked());
    EXPECT_FALSE(window().stylePicker()->segment(StylePair::Slot::a)->isChecked());

    press(QKeySequence(QStringLiteral("Ctrl+2"))); // already current: nothing changes
    EXPECT_EQ(stored(), ViewStyle::console);
    // This shortcut toggles between the two slots of the pair: from console it goes to canvas, and
    // the same keys then go back to console.
    press(QKeySequence(QStringLiteral("Ctrl+\\")));
    EXPECT_EQ(stored(), ViewStyle::canvas);
    press(QKeySequence(QStringLiteral("Ctrl+\\")));
    EXPECT_EQ(stored(), ViewStyle::console);
    press(QKeySequence(QStringLiteral("Ctrl+1")));
    EXPECT_EQ(stored(), ViewStyle::canvas);
    EXPECT_FALSE(window().sidebar()->isVisible());
}

// The canvas shows no sidebar, so a window that opens on it builds none; the first style that
// shows one builds it at its ideal width, with the audio server's line and the current selection.
TEST_F(MainWindowTest, TheSidebarIsBuiltWhenAStyleFirstShowsIt)
{
    window().show();
    ASSERT_EQ(window().shownStyle(), ViewStyle::canvas);
    EXPECT_FALSE(window().findChild<SourceRailView*>());
    // The server line and the selection are both set while no sidebar exists, so the window has to
    // remember them and hand them over when it builds one.
    window().setAudioServerLine(QStringLiteral("Audio server: emulated"));
    window().setSelection(ChannelSelection { ChannelSelection::Output { world.usb } });

    press(QKeySequence(QStringLiteral("Ctrl+2")));
    auto* built = window().findChild<SourceRailView*>();
    ASSERT_TRUE(built);
    EXPECT_EQ(window().sidebar(), built);
    EXPECT_TRUE(built->isVisible());
    EXPECT_EQ(built->width(), MainWindowView::kSidebarIdealWidth);
    auto* line = built->findChild<QLabel*>(QStringLiteral("audioServerLine"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("Audio server: emulated"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(built->selection(), (ChannelSelection { ChannelSelection::Output { world.usb } }));
    QTreeWidgetItem* usb = row(railKey({ ChannelSelection::Output { world.usb } }));
    ASSERT_TRUE(usb);
    EXPECT_TRUE(usb->isSelected());

    // Back on the canvas it is hidden, not rebuilt, and it still follows the selection.
    press(QKeySequence(QStringLiteral("Ctrl+1")));
    EXPECT_FALSE(built->isVisible());
    // The selection is cleared while the sidebar is hidden; a sidebar updated only while visible
    // would come back still showing the USB output.
    window().setSelection(ChannelSelection {});
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    // One instance after two visits to the console style proves that the hidden sidebar was
    // reused. A second one would also have made the pointer held here the wrong one to read.
    EXPECT_EQ(window().findChildren<SourceRailView*>().size(), 1);
    EXPECT_EQ(built->selection(), (ChannelSelection {}));
}

TEST_F(MainWindowTest, EachStyleGetsAFreshDetailAndTheSelectionSurvives)
{
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    QWidget* consoleDetail = window().detail();
    auto* list = qobject_cast<ChannelView*>(consoleDetail);
    ASSERT_TRUE(list); // the console style is the list view
    EXPECT_TRUE(list->mixSection());

    QTreeWidgetItem* speakers = row(railKey({ ChannelSelection::Output { world.speakers } }));
    ASSERT_TRUE(speakers);
    rail()->setCurrentItem(speakers); // as a click does
    const ChannelSelection picked { ChannelSelection::Output { world.speakers } };
    EXPECT_EQ(window().selection(), picked);
    EXPECT_EQ(list->selection(), picked); // the list view follows the sidebar
    EXPECT_TRUE(list->outputDeviceDetail());

    press(QKeySequence(QStringLiteral("Ctrl+1")));
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    // Comparing addresses is meaningful because the old view is still waiting for its deferred
    // deletion, so the new one cannot have been given the same memory. The old pointer is only
    // compared here, not read.
    EXPECT_NE(window().detail(), consoleDetail);
    EXPECT_EQ(window().selection(), picked);
    EXPECT_TRUE(row(railKey(picked))->isSelected());

    // The system mix has no selection value of its own kind here: picking its row gives the
    // default-constructed ChannelSelection.
    rail()->setCurrentItem(row(QStringLiteral("sys")));
    EXPECT_EQ(window().selection(), ChannelSelection {});
}

TEST_F(MainWindowTest, PairMenuAssignsSlotsAndKeepsTheCurrentStyleLive)
{
    PairMenu* menu = window().pairMenu();
    EXPECT_TRUE(menu->item(StylePair::Slot::a, ViewStyle::canvas)->isChecked());
    EXPECT_TRUE(menu->item(StylePair::Slot::b, ViewStyle::console)->isChecked());

    // Only the slot that is not current changes, so the pair goes from canvas and console to
    // canvas and strips while the shown style stays as it was.
    menu->item(StylePair::Slot::b, ViewStyle::strips)->trigger(); // canvas stays current
    EXPECT_EQ(shell->styles().pair(), StylePair(ViewStyle::canvas, ViewStyle::strips));
    EXPECT_EQ(stored(), ViewStyle::canvas);
    // The current style has to be a member of the pair. Slot a goes from canvas to routing, the
    // pair becomes routing and strips, and since canvas is in neither slot the current style moves
    // to routing, the style that took its place.
    menu->item(StylePair::Slot::a, ViewStyle::routing)->trigger(); // canvas left the pair
    EXPECT_EQ(shell->styles().pair(), StylePair(ViewStyle::routing, ViewStyle::strips));
    EXPECT_EQ(stored(), ViewStyle::routing);
    EXPECT_EQ(window().shownStyle(), ViewStyle::routing);
    EXPECT_TRUE(menu->item(StylePair::Slot::a, ViewStyle::routing)->isChecked());
    EXPECT_FALSE(menu->item(StylePair::Slot::a, ViewStyle::canvas)->isChecked());
    EXPECT_EQ(window().stylePicker()->segment(StylePair::Slot::a)->text(), QStringLiteral("Routing"));
}

TEST_F(MainWindowTest, EngageButtonFollowsTheMixWithTheStatusLineAsTooltip)
{
    EngageToolbarButton* button = window().engageButton();
    MasterChainController& mix = shell->model().chain();
    EXPECT_EQ(button->text(), QStringLiteral("Engage"));
    EXPECT_EQ(button->toolTip(), mix.statusLine());

    mix.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    button->click();
    ASSERT_TRUE(mix.isEngaged()) << mix.statusLine().toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("Engaged"));
    EXPECT_EQ(button->toolTip(), mix.statusLine());
    EXPECT_FALSE(mix.statusLine().isEmpty());
    // The style sheet is searched for the colour as text: QColor::name() turns 61, 220, 151 into
    // "#3ddc97". A sheet that wrote the same green in another notation would not match.
    EXPECT_TRUE(button->styleSheet().contains(QColor(61, 220, 151).name()));

    // The hues its symbol is drawn in, as it shows.
    const auto hues = [button] {
        QSet<int> found;
        // The icon is fetched anew on each call, so the lambda can be used again after every state
        // change. Only nearly opaque, clearly coloured pixels count, which drops antialiased edges
        // and greys; a grey has no hue, and Qt reports -1 for it.
        const QImage icon = button->icon().pixmap(18).toImage();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (const QColor c = icon.pixelColor(x, y); c.alpha() > 200 && c.hsvSaturation() > 80)
                    found.insert(c.hsvHue() / 30 * 30);
        return found;
    };
    EXPECT_EQ(hues(), QSet<int> { 150 }) << "the engaged green";
    // Main loses its output: engaged, nothing heard, and no green says otherwise.
    const QStringList outputs = mix.destination(MasterChainController::mainID)->outputUIDs;
    mix.setOutputs({}, MasterChainController::mainID);
    EXPECT_EQ(button->text(), QStringLiteral("Engaged \u2014 no output"));
    EXPECT_EQ(hues(), QSet<int> { 30 }) << "amber";
    EXPECT_FALSE(button->styleSheet().contains(QColor(61, 220, 151).name()));
    // The outputs were copied before the list was emptied, so Main gets back exactly the ones it
    // had. The mix stays engaged throughout, and the green returns without another engage.
    mix.setOutputs(outputs, MasterChainController::mainID);
    EXPECT_EQ(hues(), QSet<int> { 150 });

    button->click();
    EXPECT_FALSE(mix.isEngaged());
    EXPECT_EQ(button->text(), QStringLiteral("Engage"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Idle."));
}

// The engaged readings follow where the mix plays even when nothing else about the mix changes
// with it: no engage, no new status line.
TEST_F(MainWindowTest, EngagedReadingsFollowPresenceWhileTheStatusLineStays)
{
    test::FakeRun run;
    test::FakeOutputs outputs;
    // Engaged before the button and the menu exist, so their first readings must come from the
    // state they find when constructed. After this the run emits nothing more.
    run.engage();
    EngageToolbarButton button(run, outputs);
    MenuBarMenu menu(shell->model(), run, outputs, {});
    const QString heard = QStringLiteral("Engaged");
    const QString nowhere = QStringLiteral("Engaged \u2014 no output");
    const QString line = QStringLiteral(" \u00B7 ") + run.statusLine();
    ASSERT_EQ(button.text(), heard);
    ASSERT_EQ(menu.mixStateItem()->text(), heard + line);

    // The fake emits only presenceChanged(), and its slots run inside this call. No events are
    // pumped before the readings, so a button or menu that listened only to the run, or put off
    // its update, would fail here.
    outputs.setPlaysNowhere(true);
    EXPECT_EQ(button.text(), nowhere);
    EXPECT_EQ(menu.mixStateItem()->text(), nowhere + line);

    outputs.setPlaysNowhere(false);
    EXPECT_EQ(button.text(), heard);
    EXPECT_EQ(menu.mixStateItem()->text(), heard + line);
}

// Unplugged while engaged, Main's only output leaves the mix playing nowhere: the toolbar and the
// menu say so at once, without waiting for an engage or a new status line, and take it back when
// the device returns.
TEST_F(MainWindowTest, EngagedReadingsFollowAnOutputUnpluggedAndReturned)
{
    hal::DeviceDescription desk;
    desk.uid = "desk";
    desk.name = "Desk";
    desk.outputStreams = { 2 };
    hal::ObjectID deskID = world.server().addDevice(desk);
    MasterChainController& mix = shell->model().chain();
    // The fixture's world has four devices, so five means the desk has arrived. Waiting for it
    // here lets Main be pointed at a device the model already knows.
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return shell->model().deviceInventory().devices().size() == 5; }));
    // Makes the desk Main's only destination before engaging; with another output left in the
    // list, removing the desk would not leave the mix playing nowhere.
    mix.setOutputs({ QStringLiteral("desk") }, MasterChainController::mainID);
    mix.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix.engage();
    ASSERT_TRUE(mix.isEngaged()) << mix.statusLine().toStdString();
    EngageToolbarButton* button = window().engageButton();
    QAction* state = shell->menu().mixStateItem();
    ASSERT_EQ(button->text(), QStringLiteral("Engaged"));
    ASSERT_TRUE(state->text().startsWith(QStringLiteral("Engaged · ")));

    const QString nowhere = QStringLiteral("Engaged \u2014 no output");
    world.server().removeDevice(deskID);
    // The removal reaches the mix through the main queue. Once playsNowhere() is true the readings
    // are compared without pumping again, so the button and the menu have to follow in the same
    // turn.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix.playsNowhere(); }));
    EXPECT_EQ(button->text(), nowhere);
    EXPECT_EQ(state->text(), nowhere + QStringLiteral(" · ") + mix.statusLine());

    // The same description brings back the same UID, "desk", and Main's outputs are named by UID,
    // so the mix finds its device again without a new setOutputs(). The object ID is taken afresh
    // because the earlier one was removed.
    deskID = world.server().addDevice(desk);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix.playsNowhere(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Engaged"));
    EXPECT_EQ(state->text(), QStringLiteral("Engaged · ") + mix.statusLine());
}

// Two programs of one name (two pw-cat) are two rows a user tells apart: the sidebar of the light
// styles and the add menus of the dark ones read one name rule.
TEST_F(MainWindowTest, TwoProgramsOfOneNameAreToldApartInEveryStyle)
{
    // Holds each program's object ID with its pid: the rail's key is made from the object ID,
    // while the expected name is made from the pid.
    std::vector<std::pair<hal::ObjectID, std::int32_t>> cats;
    for (int i = 0; i < 2; ++i) {
        const std::int32_t pid = world.pids.next();
        cats.emplace_back(world.server().spawnProcess(
                              { pid, "org.example.pw-cat", "pw-cat", hal::SilenceSignal {}, 0, true, false }),
            pid);
    }
    // Waits for the two pids themselves, not for a number of processes, so other programs in the
    // world cannot satisfy the condition early.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        QSet<std::int32_t> seen;
        for (const AudioProcessInfo& p : shell->model().processInventory().processes())
            seen.insert(p.pid);
        return seen.contains(cats[0].second) && seen.contains(cats[1].second);
    }));
    // The name rule adds the pid when names collide: a pw-cat with pid 501 would be listed as
    // "pw-cat (pid 501)".
    QStringList expected;
    for (const auto& [id, pid] : cats)
        expected.append(QStringLiteral("pw-cat (pid %1)").arg(pid));

    press(QKeySequence(QStringLiteral("Ctrl+2")));
    for (std::size_t i = 0; i < cats.size(); ++i) {
        const QString key = railKey({ AppSource { cats[i].first } });
        // The process inventory already holds both programs, but their rows may follow later, so
        // each row is waited for before its text is read.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return row(key) != nullptr; }));
        EXPECT_EQ(row(key)->text(0), expected[qsizetype(i)]);
    }
    // The strips' add menu lists them by the same names.
    shell->styles().setPair(StylePair(ViewStyle::strips, ViewStyle::console));
    shell->styles().setCurrentStyle(ViewStyle::strips);
    auto* add = window().findChild<TivaneStripsAddTile*>();
    ASSERT_TRUE(add && add->menu());
    // Stands in for opening the menu, so that entries filled in at that moment are there when the
    // titles are collected, without a popup on the screen.
    emit add->menu()->aboutToShow();
    QStringList titles;
    for (const QAction* action : add->menu()->actions())
        titles.append(action->text());
    for (const QString& name : expected)
        EXPECT_TRUE(titles.contains(name)) << titles.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowTest, SidebarListsSourcesAndDevicesAndItsFooterFollowsThePermission)
{
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    QTreeWidget* list = rail();
    // Asserted, not just expected, because the lines below dereference the three sections by
    // index.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Apps"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Inputs"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("Outputs"));
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(0), QStringLiteral("System Mix"));
    EXPECT_EQ(list->topLevelItem(1)->childCount(), 1); // Line In
    QTreeWidgetItem* speakers = row(railKey({ ChannelSelection::Output { world.speakers } }));
    ASSERT_TRUE(speakers);
    // The speakers start with both roles, shown as "out" and "sys". Changing the default output
    // below moves only "out", so the speakers must keep "sys".
    EXPECT_EQ(speakers->data(0, RailRole::badges).toStringList(), (QStringList { "out", "sys" }));
    EXPECT_EQ(speakers->data(0, RailRole::subtitle).toString(), QStringLiteral("2 out"));

    // A new default output moves the badge without reopening anything.
    world.server().setDefaultOutputDevice(world.usb);
    // This pointer and the speakers' one are held across the device change, so the test also
    // depends on the rail updating its rows in place. A rail that rebuilt them would leave both
    // pointers dangling.
    QTreeWidgetItem* usb = row(railKey({ ChannelSelection::Output { world.usb } }));
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return usb->data(0, RailRole::badges).toStringList() == QStringList { "out" }; }));
    EXPECT_EQ(speakers->data(0, RailRole::badges).toStringList(), (QStringList { "sys" }));

    auto* text = window().sidebar()->findChild<QLabel*>(QStringLiteral("permissionText"));
    auto* button = window().sidebar()->findChild<QPushButton*>(QStringLiteral("openPermissionSettings"));
    CapturePermission& permission = shell->model().capturePermission();
    // The status is set directly on the model, without the server, so the footer is tested on its
    // own; it has to update within the call, since no events are pumped before the text is read.
    permission.setStatus(CapturePermission::Status::denied);
    EXPECT_EQ(text->text(), QStringLiteral("Audio capture denied — recording is unavailable."));
    EXPECT_TRUE(button->isVisible());
    permission.setStatus(CapturePermission::Status::authorized);
    EXPECT_TRUE(text->text().endsWith(QStringLiteral("Audio capture allowed")));
    EXPECT_FALSE(button->isVisible());
}

// Kept as an artefact to look at, not compared.
TEST_F(MainWindowTest, RendersAScreenshot)
{
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    // Resolved against the test program's own directory, so the picture lands in an artifacts
    // folder beside it whatever the working directory is.
    const QString folder
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("main-window.png"));
    const QPixmap shot = window().grab();
    // grab() returns device pixels: at a ratio of 2, a window of 1280 by 800 gives a pixmap of
    // 2560 by 1600.
    EXPECT_EQ(shot.size(), window().size() * shot.devicePixelRatio());
    ASSERT_TRUE(shot.save(path));
    std::printf("main window screenshot: %s\n", qPrintable(path));
}

} // namespace
} // namespace olbrix

namespace olbrix {
namespace {

TEST_F(MainWindowTest, PermissionButtonOpensTheAudioServersCaptureSetting)
{
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    // The server refuses before the mix first asks. The failed engage is what brings the denial
    // into the model, so the status is checked only after it.
    world.server().setCapturePermission(false);
    MasterChainController& mix = shell->model().chain();
    mix.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix.engage();
    ASSERT_FALSE(mix.isEngaged());
    ASSERT_EQ(shell->model().capturePermission().status(), CapturePermission::Status::denied);

    auto* button = window().sidebar()->findChild<QPushButton*>(QStringLiteral("openPermissionSettings"));
    // click() has to return while the question is still open, because the search below looks for a
    // visible box. A dialog run in its own blocking event loop would hang the test here.
    button->click();
    QMessageBox* question = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            question = box;
    }
    ASSERT_TRUE(question);
    QAbstractButton* allow = nullptr;
    for (QAbstractButton* b : question->buttons()) {
        if (b->text() == QStringLiteral("Allow"))
            allow = b;
    }
    ASSERT_TRUE(allow);
    allow->click();

    // Engaging again is the real check of the answer: the tap must now be granted, and the model's
    // status turns from denied to authorized.
    mix.engage();
    EXPECT_TRUE(mix.isEngaged()) << mix.statusLine().toStdString();
    EXPECT_EQ(shell->model().capturePermission().status(), CapturePermission::Status::authorized);
    mix.disengage();
}

} // namespace
} // namespace olbrix

namespace olbrix {
namespace {

// The list view records with the application's one capture controller.
TEST_F(MainWindowTest, TheListViewRecordsWithTheApplicationsRecorder)
{
    press(QKeySequence(QStringLiteral("Ctrl+2")));
    auto* list = qobject_cast<ChannelView*>(window().detail());
    ASSERT_TRUE(list);
    RecordSection* record = list->recordSection();
    ASSERT_TRUE(record);
    record->recordButton()->click();
    CaptureController& capture = shell->model().capture();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    // No source was picked, so the recorder must have started on the system mix.
    EXPECT_EQ(capture.source(), CaptureController::Source(SystemMixSource {}));
    EXPECT_TRUE(record->recordButton()->text().contains(QStringLiteral("Stop")));
    // Lets the emulated world run for half a second, so that the recording has some length before
    // the same button stops it.
    world.advance(0.5);
    record->recordButton()->click();
    EXPECT_FALSE(capture.isRecording());
    ASSERT_TRUE(capture.lastRecording());
    // isHidden() tells whether the button itself was hidden; isVisible() would also depend on
    // every parent being shown.
    EXPECT_FALSE(record->revealButton()->isHidden());
    EXPECT_EQ(record->revealButton()->toolTip(), capture.lastRecording()->url.fileName());
    EXPECT_EQ(record->statusLine()->text(), capture.statusLine());
}

} // namespace
} // namespace olbrix
