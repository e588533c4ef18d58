#include "ui/shell/DesktopWorkspace.h"

#include "platform/workspace/Workspace.h"
#include "support/ChildTestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace olbrix {
namespace {

// Stands in for the desktop's handlers of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Catches both schemes before the workspace's handlers are installed, so a URL opened through
// QDesktopServices lands in catcher instead of starting a program.
class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slot is invoked by its name, so open must stay a slot that takes one QUrl.
        for (const char* scheme : { "file", "https" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        installDesktopWorkspaceHandlers(ws);
    }
    void TearDown() override
    {
        // URL handlers are process-wide while catcher dies with the fixture, so they must be
        // removed here.
        for (const char* scheme : { "file", "https" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    UrlCatcher catcher;
    workspace::Workspace ws;
};

TEST_F(DesktopWorkspaceTest, URLsGoToTheDesktop)
{
    const QUrl url(QStringLiteral("https://example.org/help"));
    EXPECT_TRUE(ws.openURL(url));
    EXPECT_EQ(catcher.urls, QList<QUrl> { url });
}

// Stands in for the desktop's file manager on the private bus: records what it was asked to
// show, or refuses.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    bool refuses = false;

public slots:
    // The method name and the two arguments, a string list and a string, form the D-Bus signature
    // callers use, so the unused startupId has to stay.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        if (refuses) {
            // This error takes the place of the empty reply QtDBus sends when the slot returns
            // normally; shown stays untouched.
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
            return;
        }
        shown += uris;
    }
};

// Three files in two folders: the first two share one, so the folder fallback has a duplicate to
// merge.
const QList<QUrl> kTakes {
    QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX/OLBRIX 2026-01-01 10.00.00.wav")),
    QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX/OLBRIX 2026-01-01 10.05.00.wav")),
    QUrl::fromLocalFile(QStringLiteral("/elsewhere/take.caf")),
};

// Run only on the private session bus that RevealThroughTheFileManager starts.
class RevealOnPrivateBus : public DesktopWorkspaceTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but GoogleTest still calls TearDown,
        // which therefore has to cope with an empty fileManagerBus.
        if (qEnvironmentVariableIsEmpty("OLBRIX_TEST_PRIVATE_BUS"))
            GTEST_SKIP() << "run by DesktopWorkspaceTest.RevealThroughTheFileManager";
        DesktopWorkspaceTest::SetUp();
    }
    void TearDown() override
    {
        if (fileManagerBus) {
            fileManagerBus->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            fileManagerBus->unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            // Drops the connection's name, so the next test's connectToBus opens a new connection
            // instead of finding this one.
            QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        }
        DesktopWorkspaceTest::TearDown();
    }
    // The file manager runs on a connection of its own, as another program would.
    void startFileManager()
    {
        fileManagerBus.emplace(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager")));
        ASSERT_TRUE(fileManagerBus->isConnected());
        // The object is registered before the service name, so whoever sees the name can already
        // reach the object.
        ASSERT_TRUE(fileManagerBus->registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(fileManagerBus->registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    // Runs the event loop in slices of up to 20 ms until done holds or 10 seconds pass, and
    // returns the condition's final state.
    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // Reveals the takes and checks that the call returned before anyone answered.
    void reveal()
    {
        EXPECT_TRUE(ws.activateFileViewerSelectingURLs(
            kTakes, [this](workspace::RevealOutcome outcome) { outcomes.append(outcome); }));
        // No events have been processed since the call, so an outcome here could only have come
        // from inside it.
        EXPECT_TRUE(outcomes.isEmpty()) << "answered before the bus did: a blocking call";
        EXPECT_TRUE(fileManager.shown.isEmpty());
        EXPECT_TRUE(catcher.urls.isEmpty());
        ASSERT_TRUE(settle([&] { return !outcomes.isEmpty(); }));
        // One more round of events gives a wrongly repeated callback the chance to arrive before
        // the count is checked.
        dispatchAll();
        EXPECT_EQ(outcomes.size(), 1);
    }
    static void dispatchAll() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

    // Lives in the test's own thread, so ShowItems runs only while settle or dispatchAll processes
    // events.
    FakeFileManager fileManager;
    std::optional<QDBusConnection> fileManagerBus;
    QList<workspace::RevealOutcome> outcomes;
};

TEST_F(RevealOnPrivateBus, TheFileManagerShowsTheFilesThemselves)
{
    startFileManager();
    reveal();
    EXPECT_EQ(outcomes, QList { workspace::RevealOutcome::shown });
    // The URIs arrive in the order given and encoded, each space as %20.
    EXPECT_EQ(fileManager.shown,
        (QStringList { QStringLiteral("file:///music/OLBRIX/OLBRIX%202026-01-01%2010.00.00.wav"),
            QStringLiteral("file:///music/OLBRIX/OLBRIX%202026-01-01%2010.05.00.wav"),
            QStringLiteral("file:///elsewhere/take.caf") }));
    EXPECT_TRUE(catcher.urls.isEmpty());
}

// What the three takes reduce to: one entry per folder, in order of first appearance.
const QList<QUrl> kFolders { QUrl::fromLocalFile(QStringLiteral("/music/OLBRIX")),
    QUrl::fromLocalFile(QStringLiteral("/elsewhere")) };

TEST_F(RevealOnPrivateBus, WithoutAFileManagerEachFilesFolderOpensOnce)
{
    // startFileManager is deliberately not called, so the test puts no file manager on the bus.
    reveal();
    EXPECT_EQ(outcomes, QList { workspace::RevealOutcome::foldersOpened });
    EXPECT_EQ(catcher.urls, kFolders);
}

TEST_F(RevealOnPrivateBus, AFileManagerThatFailsLeavesTheFoldersOpened)
{
    fileManager.refuses = true;
    startFileManager();
    reveal();
    EXPECT_EQ(outcomes, QList { workspace::RevealOutcome::foldersOpened });
    EXPECT_EQ(catcher.urls, kFolders);
}

// The filter leaves this test out of the child's run, so the program doesn't start itself
// endlessly. Output and errors are merged so that a failure here shows the child's whole log.
TEST(DesktopWorkspaceReveal, RevealThroughTheFileManager)
{
    QProcess child;
    QProcessEnvironment environment = test::childTestEnvironment();
    environment.insert(QStringLiteral("OLBRIX_TEST_PRIVATE_BUS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
        { QStringLiteral("--config-file=" OLBRIX_TEST_DBUS "/session.conf"), QStringLiteral("--"),
            QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=RevealOnPrivateBus.*") });
    // Two minutes leave room for three tests that may each wait 10 seconds in settle.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone proves little, since skipped tests or a filter that matches nothing also
    // give it. The count must follow the number of RevealOnPrivateBus tests: adding a fourth makes
    // this line "4 tests".
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << output.toStdString();
}

} // namespace
} // namespace olbrix

#include "DesktopWorkspaceTest.moc"
