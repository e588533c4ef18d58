#include "ShellFixture.h"
#include "app/capture/CaptureController.h"
#include "app/midi/MidiControlService.h"
#include "app/shell/ViewStyleSettings.h"
#include "core/AppIdentity.h"
#include "platform/hal/Server.h"
#include "platform/oslog/LogCapture.h"
#include "platform/world/World.h"
#include "support/AudioFileProbe.h"
#include "ui/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace olbrix {
namespace {

using test::ShellFixture;

// A running instance with an event loop of its own, so that a launch on the test's thread, which
// waits for its answer, is answered.
class InstanceOnItsOwnThread {
public:
    explicit InstanceOnItsOwnThread(const QString& name)
    {
        m_thread.start();
        m_instance = new SingleInstance(name);
        m_instance->moveToThread(&m_thread);
        QObject::connect(
            m_instance, &SingleInstance::activationRequested, m_instance, [this] { ++activations; });
        QMetaObject::invokeMethod(
            m_instance, [this] { m_claimed = m_instance->claim(); }, Qt::BlockingQueuedConnection);
    }
    ~InstanceOnItsOwnThread()
    {
        QMetaObject::invokeMethod(
            m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool claimed() const { return m_claimed; }

    std::atomic<int> activations = 0;

private:
    QThread m_thread;
    SingleInstance* m_instance = nullptr;
    bool m_claimed = false;
};

TEST(ShellSecondLaunchTest, AsksTheRunningInstanceForwardAndBuildsNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    InstanceOnItsOwnThread running(name);
    ASSERT_TRUE(running.claimed());
    QSettings().setValue(QStringLiteral("midi.enabled"), true);
    QSettings().remove(QStringLiteral("product.canvas.migrated.v2"));

    bool serverStarted = false;
    StartupOptions options;
    options.instanceName = name;
    options.openWorld = [&](const platform::WorldOptions&) {
        serverStarted = true;
        return platform::World::installed();
    };
    options.useTray = false;
    ShellApplication::Refusal refusal = ShellApplication::Refusal::failed;
    EXPECT_FALSE(ShellApplication::start(options, nullptr, &refusal));
    EXPECT_EQ(refusal, ShellApplication::Refusal::anotherInstanceRaised);

    EXPECT_FALSE(serverStarted);
    EXPECT_FALSE(hal::installedServer());
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("product.canvas.migrated.v2")))
        << "migrated before the rule";
    EXPECT_EQ(running.activations, 1);
    QSettings().clear();
}

struct Launched {
    QString out;
    QString err;
    int exitCode = -1;
};

// The built program, launched offscreen; it must end by itself.
Launched launchProgram(const QString& program, const QStringList& arguments,
    const std::function<void(QProcessEnvironment&)>& edit = {})
{
    QProcess launched;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
    if (edit)
        edit(environment);
    launched.setProcessEnvironment(environment);
    launched.start(program, arguments);
    // The running instance answers from this thread's event loop.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return launched.state() == QProcess::NotRunning; }));
    EXPECT_EQ(launched.exitStatus(), QProcess::NormalExit);
    return { QString::fromLocal8Bit(launched.readAllStandardOutput()),
        QString::fromLocal8Bit(launched.readAllStandardError()), launched.exitCode() };
}

const QString& programPath()
{
    static const QString path
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/olbrix"));
    return path;
}

// The built program, launched offscreen beside a running instance of the test's own.
class ShellProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(programPath()).isExecutable())
            GTEST_SKIP() << "no program at " << programPath().toStdString();
        ASSERT_TRUE(running.claim());
        QObject::connect(&running, &SingleInstance::activationRequested, [this] { ++activations; });
    }

    // What the launch printed on standard output; it must end by itself with status 0.
    QString launch(const QStringList& arguments)
    {
        const Launched launched = launchProgram(programPath(), arguments);
        EXPECT_EQ(launched.exitCode, 0) << launched.err.toStdString();
        return launched.out;
    }

    SingleInstance running { SingleInstance::defaultServerName() };
    int activations = 0;
};

// A second launch comes and goes with status 0, saying in one line what it did.
TEST_F(ShellProgramTest, TheProgramExitsWithStatusZeroWhileAnInstanceRuns)
{
    EXPECT_EQ(launch({}), QStringLiteral("OLBRIX is already running; raised its window.\n"));
    EXPECT_EQ(activations, 1);
}

// Connections that say nothing, as many as the instance hears at once, never keep the launch from
// being heard, nor make it say what did not happen.
TEST_F(ShellProgramTest, IdleConnectionsHoldingTheSocketDoNotKeepTheLaunchFromBeingHeard)
{
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::kMaximumClients; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SingleInstance::defaultServerName());
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return running.clientCount() == SingleInstance::kMaximumClients; }));
    EXPECT_EQ(launch({}), QStringLiteral("OLBRIX is already running; raised its window.\n"));
    EXPECT_EQ(activations, 1);
}

// An instance that takes the request and never answers: the launch says so, and fails.
TEST(ShellProgramUnansweredTest, TheProgramSaysTheRunningInstanceDidNotAnswerAndExitsWithStatusOne)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "no program at " << programPath().toStdString();
    QTemporaryDir runtime;
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(
        QDir(runtime.path()).filePath(QString::fromUtf8(kApplicationPrefix) + QStringLiteral(".instance"))));
    const Launched launched = launchProgram(programPath(), {}, [&](QProcessEnvironment& environment) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    });
    EXPECT_EQ(launched.exitCode, 1);
    EXPECT_EQ(launched.out, QString());
    EXPECT_EQ(launched.err,
        QStringLiteral(
            "OLBRIX is already running but did not answer; its window may not have come forward.\n"));
}

// Without a home every user folder would fall under the root ("//.local/share/OLBRIX/Chains",
// which root may write): the program says so, writes nothing and fails.
TEST(ShellProgramWithoutHomeTest, SaysThereIsNoHomeAndWritesNothing)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "no program at " << programPath().toStdString();
    const QStringList underTheRoot = { QStringLiteral("/.local"), QStringLiteral("/.config"),
        QStringLiteral("/Music"), QStringLiteral("/music"), QStringLiteral("/.cache") };
    for (const QString& folder : underTheRoot)
        ASSERT_FALSE(QFileInfo::exists(folder)) << folder.toStdString() << " is there already";
    const struct {
        const char* what;
        std::optional<QString> home;
        QString why;
    } cases[] = {
        { "unset", std::nullopt, QStringLiteral("HOME is not set") },
        { "the root", QStringLiteral("/"), QStringLiteral("HOME is the root folder, which is no user's") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Launched launched = launchProgram(
            programPath(), { QStringLiteral("--emulated") }, [&](QProcessEnvironment& environment) {
                for (const QString& name : environment.keys()) {
                    if (name == QStringLiteral("HOME") || name.startsWith(QStringLiteral("XDG_")))
                        environment.remove(name);
                }
                if (c.home)
                    environment.insert(QStringLiteral("HOME"), *c.home);
            });
        EXPECT_EQ(launched.exitCode, 1);
        // Qt's own warnings (no runtime folder) may come first.
        const QString last = launched.err.section(QLatin1Char('\n'), -2);
        EXPECT_EQ(last.toStdString(),
            (QStringLiteral("OLBRIX cannot start: ") + c.why
                + QStringLiteral(
                    ", and OLBRIX keeps its settings, presets and recordings in your home folder only.\n"))
                .toStdString());
        for (const QString& folder : underTheRoot)
            EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}

// Help and version answer on their own, offscreen, while another instance runs: they never reach
// it (the plain launch after them is the only one that asks it forward) and open no window.
TEST_F(ShellProgramTest, HelpAndVersionAnswerWithoutReachingTheRunningInstance)
{
    const QString help = launch({ QStringLiteral("--help") });
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: "))) << help.toStdString();
    for (const char* option : { "--help", "--version", "--emulated" })
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    const QString version = launch({ QStringLiteral("--version") });
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^OLBRIX \\d+\\.\\d+\\.\\d+\\n$")).match(version).hasMatch())
        << version.toStdString();

    EXPECT_EQ(activations, 0);
    launch({ QStringLiteral("--emulated") });
    EXPECT_EQ(activations, 1);
    dispatch::drainMain();
    EXPECT_EQ(activations, 1);
}

// Started with nothing of a desktop around it, the program says in one line what it needs and
// fails as a start that cannot go on does, instead of Qt's abort.
TEST(ShellProgramWithoutDisplay, SaysItNeedsAGraphicalSessionAndExitsWithStatusOne)
{
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/olbrix"));
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "no program at " << program.toStdString();
    QTemporaryDir home;
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("HOME"), home.path());
    QProcess launched;
    launched.setProcessEnvironment(bare);
    launched.start(program, {});
    ASSERT_TRUE(launched.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(launched.readAllStandardError());
    EXPECT_EQ(launched.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(launched.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("OLBRIX needs a graphical session"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << said.toStdString();
    EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
    EXPECT_TRUE(launched.readAllStandardOutput().isEmpty());
}

TEST_F(ShellFixture, StartsInOrderMigratingOnceBeforeTheMainWindowPicksItsStyle)
{
    struct Case {
        QVariant migrated; // "product.canvas.migrated.v2"; invalid: absent
        QString style, pairA, pairB; // empty: absent
        ViewStyle shown;
    };
    const Case cases[] = {
        { QVariant(), QStringLiteral("strips"), {}, {}, ViewStyle::canvas },
        { false, QStringLiteral("console"), {}, {}, ViewStyle::canvas },
        { true, QStringLiteral("console"), {}, {}, ViewStyle::console },
        { true, QStringLiteral("strips"), {}, {}, ViewStyle::canvas }, // outside the pair: its left style
        { true, QStringLiteral("routing"), QStringLiteral("routing"), QStringLiteral("strips"),
            ViewStyle::routing },
        // Migration writes canvas first; the window then finds it outside the pair.
        { QVariant(), QStringLiteral("routing"), QStringLiteral("strips"), QStringLiteral("routing"),
            ViewStyle::strips },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.toStdString() + " migrated=" + c.migrated.toString().toStdString());
        shell.reset();
        QSettings settings;
        settings.clear();
        if (c.migrated.isValid())
            settings.setValue(QStringLiteral("product.canvas.migrated.v2"), c.migrated);
        settings.setValue(QStringLiteral("ui.style"), c.style);
        if (!c.pairA.isEmpty())
            settings.setValue(QStringLiteral("ui.pair.a"), c.pairA);
        if (!c.pairB.isEmpty())
            settings.setValue(QStringLiteral("ui.pair.b"), c.pairB);
        settings.setValue(QStringLiteral("midi.enabled"), true);

        start();
        settings.sync();
        EXPECT_TRUE(settings.value(QStringLiteral("product.canvas.migrated.v2")).toBool());
        EXPECT_EQ(
            settings.value(QStringLiteral("product.canvas.migrated.v1")).toBool(), !c.migrated.toBool());
        EXPECT_EQ(settings.value(QStringLiteral("ui.style")).toString(), rawValue(c.shown));
        EXPECT_EQ(window().shownStyle(), c.shown);
        // The model came up with its MIDI restored, and the main window made the mix.
        EXPECT_TRUE(shell->model().midi().isListening());
        EXPECT_TRUE(shell->model().hasChain());
        shell.reset();
        midi::emulation::reset();
    }
}

TEST_F(ShellFixture, QuittingLeavesNoTapOrAggregateBehindAndFinalisesTheRecording)
{
    start();
    CaptureController& capture = shell->model().capture();
    const QDir folder(capture.destinationDirectory());
    // Another test of this run may have recorded into the same folder.
    const QStringList before = folder.entryList(QDir::Files);
    capture.record();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    MasterChainController& mix = shell->model().chain();
    mix.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix.setOutputs({ QString::fromStdString(world.speakersUID), QString::fromStdString(world.usbUID) },
        MasterChainController::mainID);
    mix.engage();
    ASSERT_TRUE(mix.isEngaged()) << mix.statusLine().toStdString();
    world.advance(0.2);
    EXPECT_GT(world.tapCount(), 0u);
    EXPECT_GT(world.aggregateCount(), 0u);

    shell.reset();
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(world.aggregateCount(), 0u);
    QStringList files = folder.entryList(QDir::Files);
    for (const QString& earlier : before)
        files.removeAll(earlier);
    ASSERT_EQ(files.size(), 1);
    const auto probed = test::probeAudioFile(folder.filePath(files.front()));
    ASSERT_TRUE(probed) << "not a finished file";
    EXPECT_GT(probed->durationSeconds, 0.1);
}

// Qt opens a settings file blocking, and decodes a stored value on trust: a named pipe called like
// one hung the start for ever, and a value claiming four thousand million items made it ask for
// 128 GiB at every start. Each kind of such file, at the application's settings file and its lock, at the
// organization's, and at a system folder's: the start reaches the main window, says why in the
// log, what the run sets stays aside, and the file itself is left as it was.
TEST_F(ShellFixture, ASettingsFileThatIsAPipeADeviceOrHostileNeverHangsOrEndsTheStart)
{
    // The application's own names, so that the files are the ones a user has ("OLBRIX.conf").
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX"));
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString system
        = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath(QStringLiteral("xdg-system"));
    // Put back as found: unset stays unset (the leftovers check counts an empty variable).
    const std::optional<QByteArray> systemFolders = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS")
        ? std::optional(qgetenv("XDG_CONFIG_DIRS"))
        : std::nullopt;
    qputenv("XDG_CONFIG_DIRS", system.toLocal8Bit());
    enum class Make { pipe, device, text };
    const QByteArray hugeList = "[General]\nui.style=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n";
    const struct {
        QString path;
        Make make;
        const char* reason;
        bool keptAside;
    } cases[] = {
        { user + "/OLBRIX/OLBRIX.conf", Make::pipe, "is a named pipe", true },
        { user + "/OLBRIX/OLBRIX.conf", Make::device, "is a device", true },
        { user + "/OLBRIX/OLBRIX.conf", Make::text,
            "holds, at line 2, a stored value of a kind or size OLBRIX never writes", true },
        { user + "/OLBRIX/OLBRIX.conf.lock", Make::pipe, "is a named pipe", true },
        { user + "/OLBRIX.conf", Make::pipe, "is a named pipe", true },
        { system + "/OLBRIX/OLBRIX.conf", Make::pipe, "is a named pipe", false },
        { system + "/OLBRIX.conf", Make::text,
            "holds, at line 2, a stored value of a kind or size OLBRIX never writes", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + ": " + c.reason);
        QDir().mkpath(QFileInfo(c.path).absolutePath());
        QFile::remove(c.path);
        if (c.make == Make::device) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), c.path));
        } else if (c.make == Make::pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
        } else {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(hugeList);
        }
        oslog::LogCapture log("settings");

        start();
        EXPECT_TRUE(shell->mainWindow());
        shell->styles().setCurrentStyle(ViewStyle::strips);
        EXPECT_EQ(QSettings().value(QStringLiteral("ui.style")).toString(), QStringLiteral("strips"));
        const auto said = log.messages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(said[0]).startsWith(
            QStringLiteral("the settings file \u201c%1\u201d %2, so OLBRIX does not read it; ")
                .arg(c.path, QString::fromLatin1(c.reason))))
            << said[0];
        shell.reset();

        if (c.make == Make::text) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), hugeList) << "left as it was";
        } else {
            EXPECT_FALSE(QFileInfo(c.path).isFile()) << "left as it was";
        }
        QFile::remove(c.path);
        if (c.keptAside) {
            EXPECT_NE(QSettings().value(QStringLiteral("ui.style")).toString(), QStringLiteral("strips"))
                << "the run's settings stayed aside";
        }
        QSettings().clear();
    }
    if (systemFolders)
        qputenv("XDG_CONFIG_DIRS", *systemFolders);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    QCoreApplication::setOrganizationName(testName);
    QCoreApplication::setApplicationName(testName);
}

} // namespace
} // namespace olbrix
