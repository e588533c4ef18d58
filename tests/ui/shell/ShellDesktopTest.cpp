/*
 * Exercises the started shell from the desktop's side: the quit shortcut, clicks on the tray icon,
 * and window icons. The tests open windows by identifier through the shell's registry, and pump
 * the main queue wherever closing or activation completes later than the call that asked for it.
 */
#include "ShellFixture.h"
#include "ui/shell/MenuBarMenu.h"
#include "ui/shell/ShellIcons.h"
#include "ui/shell/WindowRegistry.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace olbrix {
namespace {

const QStringList kWindowIDs { QStringLiteral("main"), QStringLiteral("capture"), QStringLiteral("probe"),
    QStringLiteral("pianoroll"), QStringLiteral("plugins") };

// QIcon has no equality operator, so icons are compared as pixels, drawn at one size and in one
// format.
QImage rendered(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

class ShellDesktopTest : public test::ShellFixture {
protected:
    // Unlike start(), this does not wait for the devices and applications to be listed, so tests
    // using it must not count on them.
    void startWithTray()
    {
        StartupOptions options;
        options.instanceName.clear();
        options.openWorld = [](const platform::WorldOptions&) { return platform::World::installed(); };
        options.useTray = true;
        shell = ShellApplication::start(options);
        ASSERT_TRUE(shell);
    }
    // The flag belongs to the QApplication and outlives the shell, so Qt's default is restored for
    // later tests.
    ~ShellDesktopTest() override { QApplication::setQuitOnLastWindowClosed(true); }

    // False if the window is not active within two seconds.
    bool activate(QWidget* window)
    {
        window->activateWindow();
        return dispatch::pumpMainUntil(
            [&] { return QApplication::activeWindow() == window; }, std::chrono::seconds(2));
    }
};

TEST_F(ShellDesktopTest, CtrlQQuitsFromEveryWindowAsTheMenusQuitDoes)
{
    for (const bool tray : { false, true }) {
        SCOPED_TRACE(tray ? "with a tray" : "menu in the menu bar");
        // Without this the old shell would still be alive while its replacement starts.
        shell.reset();
        if (tray)
            startWithTray();
        else
            start();
        QAction* quit = shell->menu().quitItem();
        EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QSignalSpy quits(quit, &QAction::triggered);
        for (const QString& id : kWindowIDs) {
            SCOPED_TRACE(id.toStdString());
            QWidget* window = shell->windows().open(id);
            ASSERT_TRUE(activate(window));
            // Counting from here makes each window prove its own single trigger: the total goes
            // from 0 to 1 for the first, 1 to 2 for the next.
            const qsizetype before = quits.size();
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_EQ(quits.size(), before + 1);
        }
    }
}

TEST_F(ShellDesktopTest, ALeftClickOnTheTrayIconBringsTheMainWindowForward)
{
    startWithTray();
    shell->mainWindow()->close();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !shell->mainWindow(); }));

    // The right button's menu opens nothing by itself.
    emit shell->tray()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(shell->mainWindow());
    EXPECT_EQ(shell->tray()->contextMenu(), &shell->menu());

    emit shell->tray()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(shell->mainWindow());
    EXPECT_TRUE(shell->mainWindow()->isVisible());

    // Now the main window exists but is minimized while another window is open, so the click must
    // restore and activate it rather than create it.
    shell->openWindow(QStringLiteral("capture"));
    shell->mainWindow()->showMinimized();
    emit shell->tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(shell->mainWindow()->isMinimized());
    EXPECT_TRUE(dispatch::pumpMainUntil(
        [&] { return QApplication::activeWindow() == shell->mainWindow(); }, std::chrono::seconds(2)));
}

TEST_F(ShellDesktopTest, EveryWindowCarriesTheApplicationsIcon)
{
    start();
    const QImage expected = rendered(applicationIcon());
    // Two null images compare equal, so windows without an icon would pass the loop below.
    ASSERT_FALSE(expected.isNull());
    EXPECT_NE(expected, rendered(waveformIcon()));
    for (const QString& id : kWindowIDs) {
        SCOPED_TRACE(id.toStdString());
        QWidget* window = shell->windows().open(id);
        EXPECT_EQ(rendered(window->windowIcon()), expected);
    }
}

} // namespace
} // namespace olbrix
