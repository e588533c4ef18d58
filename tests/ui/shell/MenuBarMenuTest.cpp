/*
 * Checks the application's menu in both of its homes: inside the window's menu bar when there is
 * no tray, and as the tray icon's context menu when there is one. Items are triggered directly and
 * the results read from the mix, the window registry, the stored settings and the item texts. The
 * fixture starts the shell for most tests; the tray test starts its own with other options and
 * therefore also does its own cleanup. Counts in the menu depend on inventories that publish
 * later, so the tests wait for those first.
 */
#include "ui/shell/MenuBarMenu.h"

#include "ShellFixture.h"
#include "app/midi/MidiControlService.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/workspace/Workspace.h"
#include "ui/shell/WindowRegistry.h"

#include <QApplication>
#include <QMenuBar>
#include <QSystemTrayIcon>

namespace olbrix {
namespace {

class MenuBarMenuTest : public test::ShellFixture {
protected:
    void SetUp() override { start(); }

    // Flattens the menu into what a user would read: a dash for each separator, the text of each
    // visible action, and nothing for a hidden one. That is why the MIDI status item is missing
    // from the expected list while MIDI is off.
    QStringList texts()
    {
        QStringList result;
        for (QAction* action : shell->menu().actions()) {
            if (action->isSeparator())
                result.append(QStringLiteral("—"));
            else if (action->isVisible())
                result.append(action->text());
        }
        return result;
    }
};

TEST_F(MenuBarMenuTest, ShowsItsItemsInOrderAndSitsInTheMenuBarWithoutATray)
{
    EXPECT_FALSE(shell->tray());
    EXPECT_TRUE(window().menuBar()->actions().contains(shell->menu().menuAction()));
    // The process inventory publishes from its own queue, after the devices may have: wait for
    // the world's two applications.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return shell->model().railProcesses().size() == 2; }));
    EXPECT_EQ(texts(),
        (QStringList { QStringLiteral("4 devices · 2 apps"), "Idle", "—", "Open OLBRIX", "Engage Mix",
            "Quick Capture…", "—", "MIDI Control (Studio bank)", "Piano Roll…", "—", "Plugins…", "V1 Erede…",
            "Quit OLBRIX" }));
    EXPECT_EQ(shell->menu().openMainItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(shell->menu().engageItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Space")));
    EXPECT_EQ(shell->menu().engageItem()->toolTip(), QStringLiteral("Run audio through Main + Sends"));

    // Hidden devices count too.
    hal::DeviceDescription hidden;
    hidden.uid = "hidden";
    hidden.name = "Hidden";
    hidden.outputStreams = { 2 };
    hidden.hidden = true;
    world.server().addDevice(hidden);
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return shell->model().deviceInventory().devices().size() == 5; }));
    // The hidden device is left out of this list, so the five in the menu must come from the full
    // inventory: the world's four devices plus this one.
    EXPECT_EQ(shell->model().outputDevices().size(), 3);
    EXPECT_EQ(shell->menu().inventoryItem()->text(), QStringLiteral("5 devices · 2 apps"));
}

TEST_F(MenuBarMenuTest, EngagesTheMixAndOpensWindowsById)
{
    MasterChainController& mix = shell->model().chain();
    mix.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    shell->menu().engageItem()->trigger();
    ASSERT_TRUE(mix.isEngaged()) << mix.statusLine().toStdString();
    EXPECT_EQ(shell->menu().mixStateItem()->text(), QStringLiteral("Engaged · ") + mix.statusLine());
    EXPECT_EQ(shell->menu().engageItem()->text(), QStringLiteral("Disengage Mix"));
    EXPECT_EQ(shell->menu().engageItem()->toolTip(), QStringLiteral("Stop re-emitting through the mix"));
    // The label alone would not prove that audio flows, so the world runs for half a second and
    // App A's tone is measured at the speakers.
    world.advance(0.5);
    EXPECT_GT(world.toneAt(world.speakers, test::MixWorld::kFrequencyA), 0.1);

    shell->menu().engageItem()->trigger();
    EXPECT_EQ(shell->menu().mixStateItem()->text(), QStringLiteral("Idle"));

    // Pairs each menu text with the id its window is registered under and the title it must show.
    // The texts contain a non-ASCII ellipsis, hence fromUtf8() below.
    const struct {
        const char* item;
        const char* id;
        const char* title;
    } windows[] = {
        { "Quick Capture…", "capture", "Capture" },
        { "Piano Roll…", "pianoroll", "Piano Roll" },
        { "Plugins…", "plugins", "Plugins" },
        { "V1 Erede…", "probe", "V1 Erede" },
    };
    for (const auto& w : windows) {
        for (QAction* action : shell->menu().actions()) {
            if (action->text() == QString::fromUtf8(w.item))
                action->trigger();
        }
        QWidget* opened = shell->windows().window(QString::fromUtf8(w.id));
        ASSERT_TRUE(opened) << w.id;
        EXPECT_EQ(opened->windowTitle(), QString::fromUtf8(w.title));
        EXPECT_TRUE(opened->isVisible());
    }
    window().close();
    // The closed window goes away later, from the event loop. Waiting until the shell has none
    // makes the next step prove that the menu item creates a window.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !shell->mainWindow(); }));
    shell->menu().openMainItem()->trigger();
    EXPECT_TRUE(shell->mainWindow());
}

TEST_F(MenuBarMenuTest, MidiSwitchStoresTheChoiceEvenWhenMidiRefuses)
{
    QAction* midiSwitch = shell->menu().midiItem();
    EXPECT_FALSE(midiSwitch->isChecked());
    EXPECT_FALSE(shell->menu().midiStatusItem()->isVisible());

    // With client creation failing, the choice is still stored as true, but the switch stays
    // unchecked: its check mark follows whether MIDI is listening, not what was stored.
    midi::emulation::failCall(midi::emulation::Call::clientCreate, -10830);
    midiSwitch->trigger();
    EXPECT_TRUE(QSettings().value(QStringLiteral("midi.enabled")).toBool());
    EXPECT_FALSE(shell->model().midi().isListening());
    EXPECT_FALSE(midiSwitch->isChecked());
    EXPECT_FALSE(shell->menu().midiStatusItem()->isVisible());

    midi::emulation::clearFaults();
    // The switch is still unchecked after the refusal, so triggering it asks for MIDI on once
    // more, and this time the call succeeds.
    midiSwitch->trigger();
    EXPECT_TRUE(shell->model().midi().isListening());
    EXPECT_TRUE(midiSwitch->isChecked());
    EXPECT_TRUE(shell->menu().midiStatusItem()->isVisible());
    EXPECT_TRUE(shell->menu().midiStatusItem()->text().startsWith(
        shell->model().midi().statusLine() + " · 0 events · last: "));

    midiSwitch->trigger();
    EXPECT_FALSE(QSettings().value(QStringLiteral("midi.enabled")).toBool());
    EXPECT_FALSE(midiSwitch->isChecked());
}

} // namespace
} // namespace olbrix

namespace olbrix {
namespace {

TEST(MenuBarTrayTest, WithATrayTheMenuLeavesTheMenuBarAndItsShortcutsStayOnTheWindow)
{
    test::MixWorld world;
    // Settings outlive a test, so choices stored earlier are cleared before the shell reads them
    // at start.
    QSettings().clear();
    StartupOptions options;
    options.instanceName.clear();
    options.openWorld = [](const platform::WorldOptions&) { return platform::World::installed(); };
    options.useTray = true;
    std::unique_ptr<ShellApplication> shell = ShellApplication::start(options);
    ASSERT_TRUE(shell);
    ASSERT_TRUE(shell->tray());
    EXPECT_EQ(shell->tray()->contextMenu(), &shell->menu());
    EXPECT_FALSE(shell->tray()->icon().isNull());
    MainWindowView* window = shell->mainWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->menuBar()->actions().contains(shell->menu().menuAction()));
    // Qt fires an action's shortcut only if the action is attached to a widget. With the menu out
    // of the menu bar, adding these two to the window keeps their keys working.
    EXPECT_TRUE(window->actions().contains(shell->menu().openMainItem()));
    EXPECT_TRUE(window->actions().contains(shell->menu().engageItem()));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // The shell goes first, while the world and the emulated MIDI it uses still exist; then the
    // work left on the main queue is drained. The quit flag belongs to the whole process, so it is
    // restored for the tests that follow.
    shell.reset();
    midi::emulation::reset();
    dispatch::drainMain();
    QSettings().clear();
    QApplication::setQuitOnLastWindowClosed(true);
}

} // namespace
} // namespace olbrix

namespace olbrix {
namespace {

class MenuBarMenuFollowTest : public test::ShellFixture {
protected:
    void SetUp() override { start(); }
};

// Counting the applications sorts the whole list: a MIDI event must not redo it, but opening the
// menu still shows the count of the moment.
TEST_F(MenuBarMenuFollowTest, AMidiEventLeavesTheApplicationCountAlone)
{
    const std::int32_t quiet = world.pids.next();
    world.server().spawnProcess(
        { quiet, "org.example.quiet", "Quiet", hal::SilenceSignal {}, 0, false, false });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        for (const AudioProcessInfo& p : shell->model().processInventory().processes())
            if (p.pid == quiet)
                return true;
        return false;
    }));
    // The desktop lists the quiet process's application once the server's list reached it.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return workspace::Workspace::shared().runningApplication(quiet).has_value(); }));
    emit shell->menu().aboutToShow();
    const QString before = shell->menu().inventoryItem()->text();
    // It leaves the desktop's list without any inventory publication.
    workspace::Workspace::shared().unregisterApplication(quiet);
    const int apps = int(shell->model().railProcesses().size());
    // Guards the premise: the true count must already differ from the text shown. If they were
    // equal, the check after the MIDI signals would pass even if the menu had counted again.
    ASSERT_NE(before, QStringLiteral("4 devices · %1 apps").arg(apps));

    emit shell->model().midi().eventCountChanged();
    emit shell->model().midi().lastEventTextChanged();
    EXPECT_EQ(shell->menu().inventoryItem()->text(), before);

    // Opening the menu is what triggers the recount, so the text catches up here although no
    // inventory was published.
    emit shell->menu().aboutToShow();
    EXPECT_EQ(shell->menu().inventoryItem()->text(), QStringLiteral("4 devices · %1 apps").arg(apps));
}

} // namespace
} // namespace olbrix
