#include "ShellFixture.h"
#include "app/capture/CaptureController.h"
#include "app/midi/MidiControlService.h"
#include "app/shell/ViewStyleSettings.h"
#include "platform/hal/Server.h"
#include "platform/world/World.h"
#include "support/AudioFileProbe.h"
#include "ui/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace olbrix {
namespace {

using test::ShellFixture;

TEST(ShellSecondLaunchTest, AsksTheRunningInstanceForwardAndBuildsNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("instance"));
    SingleInstance running(name);
    ASSERT_TRUE(running.claim());
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++activations; });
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
    EXPECT_FALSE(ShellApplication::start(options));

    EXPECT_FALSE(serverStarted);
    EXPECT_FALSE(hal::installedServer());
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("product.canvas.migrated.v2")))
        << "migrated before the rule";
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return activations == 1; }));
    QSettings().clear();
}

// The built program, launched offscreen beside a running instance of the test's own.
class ShellProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "no program at " << program.toStdString();
        ASSERT_TRUE(running.claim());
        QObject::connect(&running, &SingleInstance::activationRequested, [this] { ++activations; });
    }

    // What the launch printed on standard output; it must end by itself with status 0.
    QString launch(const QStringList& arguments)
    {
        QProcess launched;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
        launched.setProcessEnvironment(environment);
        launched.start(program, arguments);
        EXPECT_TRUE(launched.waitForFinished(30000));
        EXPECT_EQ(launched.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launched.exitCode(), 0);
        return QString::fromLocal8Bit(launched.readAllStandardOutput());
    }

    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/olbrix"));
    SingleInstance running { SingleInstance::defaultServerName() };
    int activations = 0;
};

// A second launch comes and goes with status 0, saying in one line what it did.
TEST_F(ShellProgramTest, TheProgramExitsWithStatusZeroWhileAnInstanceRuns)
{
    EXPECT_EQ(launch({}), QStringLiteral("OLBRIX is already running; raised its window.\n"));
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return activations == 1; }));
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

    launch({ QStringLiteral("--emulated") });
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return activations == 1; }));
    dispatch::drainMain();
    EXPECT_EQ(activations, 1);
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
    // Earlier tests of the run may have recorded there too.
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
    for (const QString& old : before)
        files.removeOne(old);
    ASSERT_EQ(files.size(), 1);
    const auto probed = test::probeAudioFile(folder.filePath(files.front()));
    ASSERT_TRUE(probed) << "not a finished file";
    EXPECT_GT(probed->durationSeconds, 0.1);
}

} // namespace
} // namespace olbrix
