/*
 * Checks which audio server the whole application comes up on, by starting the shell and reading
 * the sidebar as a user would see it. The helpers find widgets by object name and return plain
 * text, so each test compares strings. One test runs against the private daemon; the fixture's
 * tests point the runtime folder at an empty directory first, and one of them launches the built
 * program as a separate process to read its exit code and error output.
 */
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "support/PrivatePipeWire.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/SourceRailView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using test::PrivatePipeWire;

// The rows of one sidebar section ("Apps", "Inputs", "Outputs"), by title.
QStringList rows(MainWindowView& window, const QString& section)
{
    auto* list = window.sidebar()->findChild<QTreeWidget*>(QStringLiteral("sourceRailList"));
    QStringList titles;
    // Without the list widget the loop never runs and the result is empty, so a caller that polls
    // simply sees no match yet.
    for (int s = 0; list && s < list->topLevelItemCount(); ++s) {
        QTreeWidgetItem* top = list->topLevelItem(s);
        if (top->text(0) != section)
            continue;
        for (int i = 0; i < top->childCount(); ++i)
            titles << top->child(i)->text(0);
    }
    return titles;
}

QString serverLine(MainWindowView& window)
{
    auto* line = window.sidebar()->findChild<QLabel*>(QStringLiteral("audioServerLine"));
    // isHidden() is true only for a widget hidden explicitly, so the line's text is still read
    // when the window itself is not on screen.
    return line && !line->isHidden() ? line->text() : QString();
}

// The application as it starts by default: on the daemon when one answers.
std::unique_ptr<ShellApplication> startShell()
{
    // Cleared before the start, so settings saved by an earlier test cannot shape this one.
    QSettings().clear();
    StartupOptions options;
    options.instanceName.clear();
    options.useTray = false;
    return ShellApplication::start(options);
}

TEST(PipeWireApplication, StartsOnTheDaemonAndListsItsSinksAndSource)
{
    std::unique_ptr<ShellApplication> shell = startShell();
    ASSERT_TRUE(shell);
    MainWindowView* window = shell->mainWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] {
        // Exact lists: an extra device or another order keeps the wait going until it times out.
        return rows(*window, "Outputs") == QStringList { "Sink A", "Sink B" }
        && rows(*window, "Inputs") == QStringList { "Mic A" };
    })) << rows(*window, "Outputs").join(", ").toStdString()
        << " / " << rows(*window, "Inputs").join(", ").toStdString();
    EXPECT_EQ(serverLine(*window), "Audio server: PipeWire");
    shell.reset();
    // Work still queued on the main queue runs before the check that no server stays installed.
    dispatch::drainMain();
    EXPECT_FALSE(hal::installedServer());
}

// Where no daemon runs (the runtime folder names none) the application starts on the emulated world
// and says so, unless it was told to run on PipeWire: then it does not start at all.
class PipeWireApplicationWithoutDaemon : public ::testing::Test {
protected:
    PipeWireApplicationWithoutDaemon()
        : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        // The members are built by now: m_saved holds the old value and the temporary folder
        // exists.
        qputenv("XDG_RUNTIME_DIR", m_empty.path().toLocal8Bit());
    }
    ~PipeWireApplicationWithoutDaemon() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

private:
    QByteArray m_saved;
    QTemporaryDir m_empty;
};

TEST_F(PipeWireApplicationWithoutDaemon, TheApplicationStartsOnTheEmulatedWorldAndSaysSo)
{
    std::unique_ptr<ShellApplication> shell = startShell();
    ASSERT_TRUE(shell);
    MainWindowView* window = shell->mainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(serverLine(*window), "Audio server: emulated (no PipeWire)");
    EXPECT_TRUE(dispatch::pumpMainUntil([&] {
        return rows(*window, "Outputs").contains("Built-in Speakers");
    })) << rows(*window, "Outputs").join(", ").toStdString();
    shell.reset();
    dispatch::drainMain();
}

TEST_F(PipeWireApplicationWithoutDaemon, AskedForPipeWireTheProgramEndsWithStatusOneAndSaysWhy)
{
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/olbrix"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QProcess launched;
    // Copied after the fixture changed XDG_RUNTIME_DIR, so the child process gets the empty folder
    // too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
    launched.setProcessEnvironment(environment);
    launched.start(program, { QStringLiteral("--pipewire") });
    ASSERT_TRUE(launched.waitForFinished(30000));
    // An exit code means something only after a normal exit, not a crash.
    EXPECT_EQ(launched.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launched.exitCode(), 1);
    // The whole error output is compared, so one additional line fails the test.
    EXPECT_EQ(QString::fromLocal8Bit(launched.readAllStandardError()),
        "OLBRIX cannot start: no PipeWire daemon answers.\n");
}

} // namespace
} // namespace olbrix
