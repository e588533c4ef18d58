/*
 * Drives a whole AppModel against an emulated audio server, workspace and MIDI system, and checks
 * the process rail with its names, the device lists and badges, the controllers made on first use,
 * and the repair of recordings an earlier run left unfinished. A test changes the server or the
 * files, then pumps the main thread until the inventories or the log show the change, because
 * updates arrive asynchronously. Tests outside the fixture need their own world or stored MIDI
 * switch and repeat its clean-up.
 */
#include "app/AppModel.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/midi/MidiControlService.h"
#include "audio/CaptureFileFormat.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/engine/AudioFile.h"
#include "platform/engine/PCMBuffer.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/oslog/LogCapture.h"
#include "platform/workspace/Workspace.h"
#include "support/MixWorld.h"
#include "support/ScopedLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using workspace::ActivationPolicy;
using workspace::RunningApplication;

class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch is stored between runs, and a true value makes a new model start MIDI
        // listening.
        QSettings().remove(QStringLiteral("midi.enabled"));
        model = std::make_unique<AppModel>(desktop);
        // The inventories fill while the main thread is pumped. The counts are the world's four
        // devices and at least its two applications; a failure here ends the test before its body
        // runs.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] {
            return model->deviceInventory().devices().size() == 4
                && model->processInventory().processes().size() >= 2;
        }));
    }
    void TearDown() override
    {
        // The model goes first, while the world and the desktop it was built on still exist; what
        // is left on the main queue then runs here and not in the next test.
        model.reset();
        midi::emulation::reset();
        dispatch::drainMain();
    }

    struct Spawned {
        hal::ObjectID id = 0;
        std::int32_t pid = 0;
    };
    // Starts a process on the server and returns once the inventory lists it. The count must rise
    // by exactly one, so nothing else may start or quit a process during the call.
    Spawned spawn(const std::string& bundleID, bool playing)
    {
        const qsizetype before = model->processInventory().processes().size();
        const std::int32_t pid = world.pids.next();
        const hal::ObjectID id = world.server().spawnProcess(
            { pid, bundleID, bundleID, hal::SilenceSignal {}, 0, playing, false });
        // EXPECT, not ASSERT: a fatal check returns without a value, which a function returning
        // Spawned does not allow.
        EXPECT_TRUE(dispatch::pumpMainUntil(
            [&] { return model->processInventory().processes().size() == before + 1; }));
        return { id, pid };
    }

    // Gives the pid an application, which supplies its display name. With the regular policy it
    // also earns an idle process a row in the rail; an accessory has to be playing.
    void registerApp(
        std::int32_t pid, const QString& name, ActivationPolicy policy = ActivationPolicy::regular)
    {
        RunningApplication app;
        app.processIdentifier = pid;
        app.localizedName = name;
        app.activationPolicy = policy;
        desktop.registerApplication(app);
    }

    // Asking for names has a lasting effect: the first name worked out for a pid stays, so an
    // application has to be registered before the first call for its name to show.
    QStringList railNames()
    {
        QStringList names;
        for (const AudioProcessInfo& process : model->railProcesses())
            names.append(model->displayName(process));
        return names;
    }

    const test::ScopedLocale english { QLocale(QLocale::English, QLocale::UnitedStates) };
    test::MixWorld world;
    workspace::Workspace desktop;
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTest, RailLeavesOlbrixItselfOutEvenWhilePlaying)
{
    const auto own = std::int32_t(QCoreApplication::applicationPid());
    registerApp(own, QStringLiteral("OLBRIX"));
    // With a regular application and a playing process, this pid meets both conditions that list
    // others, so only the rule against the own process keeps it out.
    world.server().setProcessRunningOutput(world.server().ownProcess(), true);
    spawn("org.example.player", true);
    for (const AudioProcessInfo& process : model->railProcesses())
        EXPECT_NE(process.pid, own);
    EXPECT_FALSE(railNames().contains(QStringLiteral("OLBRIX")));
    EXPECT_TRUE(railNames().contains(QStringLiteral("player")));
}

// A world that would give application A this very process's pid gives it another, and A is offered.
TEST(AppModelOwnPid, AnApplicationAskedForTheRunnersPidIsStillOffered)
{
    const auto own = std::int32_t(QCoreApplication::applicationPid());
    test::MixWorld world(own);
    EXPECT_NE(world.pidA, own);
    EXPECT_NE(world.pidB, own);
    workspace::Workspace desktop;
    QSettings().remove(QStringLiteral("midi.enabled"));
    auto model = std::make_unique<AppModel>(desktop);
    // Matches by object id, not by pid, since the pid is what the world may have replaced.
    const auto offered = [&](hal::ObjectID process) {
        const auto rail = model->railProcesses();
        return std::any_of(
            rail.begin(), rail.end(), [&](const AudioProcessInfo& p) { return p.id == process; });
    };
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return offered(world.appA) && offered(world.appB); }));
    model.reset();
    midi::emulation::reset();
    dispatch::drainMain();
}

TEST_F(AppModelTest, RailListsPlayingProcessesFirstAndRegularApplicationsAfterByName)
{
    registerApp(world.pidA, QStringLiteral("App A"));
    registerApp(world.pidB, QStringLiteral("App B"));
    spawn("org.example.daemon", true); // plays, no running application
    const std::int32_t nameless = spawn("", true).pid; // plays, no application, no bundle id
    // registerApp needs the pid that spawn hands out, so it runs after the inventory has the
    // process. That is in time, as no name is asked for before the check below.
    registerApp(spawn("org.example.idle-regular", false).pid, QStringLiteral("Writer"));
    registerApp(spawn("org.example.idle-accessory", false).pid, QStringLiteral("Helper"),
        ActivationPolicy::accessory);
    registerApp(spawn("org.example.playing-accessory", true).pid, QStringLiteral("Agent"),
        ActivationPolicy::accessory);
    spawn("org.example.background", false); // neither playing nor an application

    // Five play and come first by name, the nameless one under its pid. Writer is idle but
    // regular. Helper, an idle accessory, and background, idle without an application, get no row.
    EXPECT_EQ(railNames(),
        (QStringList {
            "Agent", "App A", "App B", "daemon", QStringLiteral("pid %1").arg(nameless), "Writer" }));
}

TEST_F(AppModelTest, RailFollowsPlayingLiveAndTheFirstNameOfAPidStays)
{
    registerApp(world.pidA, QStringLiteral("App A"));
    registerApp(world.pidB, QStringLiteral("App B"));
    const auto [late, latePid] = spawn("org.example.late", true);
    EXPECT_EQ(railNames(), (QStringList { "App A", "App B", "late" }));

    // Its application registers only now: the name worked out first stays for the run.
    registerApp(latePid, QStringLiteral("Late Starter"));
    world.server().setProcessRunningOutput(world.appA, false);
    world.server().setProcessRunningOutput(late, false);
    // Both changes have arrived when App B is the only one left playing.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        int playing = 0;
        for (const AudioProcessInfo& p : model->processInventory().processes())
            playing += p.isRunningOutput;
        return playing == 1;
    }));
    // App B alone is in the playing group. late would have lost its row on falling silent, but the
    // application registered above is regular and keeps it there, under the old name.
    EXPECT_EQ(railNames(), (QStringList { "App B", "App A", "late" }));
}

// Two programs of one name (two pw-cat) are two rows a user tells apart; one alone keeps its name.
TEST_F(AppModelTest, TwoProgramsOfOneNameCarryTheirPidWhileBothRun)
{
    registerApp(world.pidA, QStringLiteral("App A"));
    registerApp(world.pidB, QStringLiteral("App B"));
    const auto first = spawn("pw-cat", true);
    EXPECT_TRUE(railNames().contains(QStringLiteral("pw-cat")));
    const auto second = spawn("pw-cat", true);
    // The suffix is not part of the remembered name: first was listed as plain pw-cat a moment ago
    // and now carries its pid.
    const QStringList both = railNames();
    EXPECT_TRUE(both.contains(QStringLiteral("pw-cat (pid %1)").arg(first.pid)))
        << both.join(", ").toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("pw-cat (pid %1)").arg(second.pid)))
        << both.join(", ").toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("App A")));

    world.server().quitProcess(second.id);
    // contains compares whole entries, so one with a pid does not satisfy this; it turns true only
    // when the inventory has dropped the second process.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return railNames().contains(QStringLiteral("pw-cat")); }))
        << railNames().join(", ").toStdString();
}

TEST_F(AppModelTest, DeviceListsAndBadgesFollowTheServerLive)
{
    const auto names = [](const QList<AudioDeviceInfo>& devices) {
        QStringList result;
        for (const AudioDeviceInfo& d : devices)
            result.append(d.name);
        return result;
    };
    EXPECT_EQ(names(model->outputDevices()), (QStringList { "Headphones", "Speakers", "USB Interface" }));
    EXPECT_EQ(names(model->inputDevices()), (QStringList { "Line In" }));
    const auto badgesOf = [&](const QString& name) {
        for (const AudioDeviceInfo& d : model->deviceInventory().devices()) {
            if (d.name == name)
                return model->defaultBadges(d);
        }
        // An unknown name gives a list no check expects, where an empty one could pass for a
        // device without badges.
        return QStringList { "missing" };
    };
    EXPECT_EQ(badgesOf(QStringLiteral("Speakers")), (QStringList { "out", "sys" }));
    EXPECT_EQ(badgesOf(QStringLiteral("Line In")), (QStringList { "in" }));

    // Plug a device with both directions and make it the default output.
    hal::DeviceDescription dock;
    dock.uid = "dock";
    dock.name = "Dock";
    dock.inputStreams = { 2 };
    dock.outputStreams = { 2 };
    const hal::ObjectID dockID = world.server().addDevice(dock);
    world.server().setDefaultOutputDevice(dockID);
    // A copy of the dock with channels both ways, so the hidden flag alone keeps it out. Its name
    // would put it first in both lists.
    hal::DeviceDescription hidden = dock;
    hidden.uid = "hidden";
    hidden.name = "Aardvark";
    hidden.hidden = true;
    world.server().addDevice(hidden);
    // Six are the four at the start, the dock and the hidden device: the inventory counts hidden
    // ones, and only the lists leave them out.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        return model->deviceInventory().devices().size() == 6
            && model->deviceInventory().defaultOutputID() == dockID;
    }));
    EXPECT_EQ(
        names(model->outputDevices()), (QStringList { "Dock", "Headphones", "Speakers", "USB Interface" }));
    EXPECT_EQ(names(model->inputDevices()), (QStringList { "Dock", "Line In" }));
    EXPECT_EQ(badgesOf(QStringLiteral("Dock")), (QStringList { "out" }));
    EXPECT_EQ(badgesOf(QStringLiteral("Speakers")), (QStringList { "sys" }));
}

TEST_F(AppModelTest, MixControllerIsMadeOnFirstUseAndKept)
{
    EXPECT_FALSE(model->hasChain());
    MasterChainController& first = model->chain();
    EXPECT_TRUE(model->hasChain());
    EXPECT_EQ(&model->chain(), &first);
    EXPECT_EQ(&model->midi(), &model->midi());
}

TEST_F(AppModelTest, CaptureControllerIsMadeOnFirstUseAndAnnouncedOnce)
{
    int created = 0;
    QObject::connect(model.get(), &AppModel::captureCreated, [&] {
        ++created;
        EXPECT_TRUE(model->hasCapture()); // already there for whoever listens
    });
    EXPECT_FALSE(model->hasCapture());
    // Asking for the loaded controller does not make one, unlike capture().
    EXPECT_EQ(model->loadedCapture(), nullptr);
    CaptureController& first = model->capture();
    EXPECT_EQ(model->loadedCapture(), &first);
    EXPECT_EQ(&model->capture(), &first);
    EXPECT_EQ(created, 1);
}

TEST(AppModelStartTest, RestoresMidiWhenTheStoredSwitchIsOn)
{
    test::MixWorld world;
    workspace::Workspace desktop;
    // Stored before the model is built, because the model acts on it while starting; the fixture
    // would have removed it.
    QSettings().setValue(QStringLiteral("midi.enabled"), true);
    {
        AppModel model(desktop);
        EXPECT_TRUE(model.midi().isListening());
        EXPECT_EQ(midi::emulation::clientCount(), 1u);
        EXPECT_FALSE(model.hasChain()); // MIDI restored, the mix not made
    }
    QSettings().remove(QStringLiteral("midi.enabled"));
    midi::emulation::reset();
    dispatch::drainMain();
}

// A run killed while it finished an AAC take left its trimmed copy beside it: the next start
// finishes it, off the main thread, and says so in the log.
TEST_F(AppModelTest, TheNextStartFinishesAnAacTakeAKilledRunLeftInTheRecordingsFolder)
{
    QDir folder(CaptureController::defaultDestinationDirectory());
    // Other tests expect no recordings folder until a recording starts.
    const bool existed = folder.exists();
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString take = folder.filePath(QStringLiteral("Interrupted.m4a"));
    {
        const auto format = engine::AudioFormat::make(engine::CommonFormat::Float32, 48000, 2, true);
        // Destroyed at the end of the block, so the writer is done with the take before it is read
        // back.
        engine::AudioFile file(take.toStdString(),
            CaptureFileFormat::fromRawValue(QStringLiteral("m4a"))->settings(48000, 2),
            engine::CommonFormat::Float32, true);
        auto buffer = engine::PCMBuffer::make(*format, 24000);
        buffer->setFrameLength(24000);
        // Interleaved: both channels lie behind pointer 0, so 24000 frames take 48000 floats, half
        // a second at 48 kHz.
        std::fill_n(buffer->floatChannelData()[0], 48000, 0.25f);
        file.write(*buffer);
    }
    QFile original(take);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile copy(take + QStringLiteral(".partial"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(original.read(100)); // cut where the kill came
    copy.close();

    // Has to exist before the model does, or the message could be logged with nobody listening.
    oslog::LogCapture log("capture");
    // The fixture's own model started before these files were there, so this second one plays the
    // next start.
    AppModel next(desktop);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !log.messages().empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(log.messages(),
        std::vector<std::string> { "take \u201cInterrupted.m4a\u201d finished: the run that recorded it "
                                   "ended during its last step" });
    EXPECT_FALSE(QFile::exists(copy.fileName()));
    EXPECT_TRUE(QFile::exists(take));
    QFile::remove(take);
    // Removed whole only when this test made it, so recordings already there are left alone.
    if (!existed)
        folder.removeRecursively();
}

// A run that ended while it wrote a WAV take left samples its header does not state (as the
// writer's last checkpoint found them) and the take's marker: the next start finishes the header
// and the capture's status line says so.
TEST_F(AppModelTest, TheNextStartFinishesTheHeaderOfAWaveTakeCutShortAndSaysSo)
{
    QDir folder(CaptureController::defaultDestinationDirectory());
    const bool existed = folder.exists();
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString take = folder.filePath(QStringLiteral("Cut.wav"));
    const auto format = engine::AudioFormat::make(engine::CommonFormat::Float32, 48000, 2, true);
    {
        engine::AudioFile file(take.toStdString(),
            CaptureFileFormat::fromRawValue(QStringLiteral("wav"))->settings(48000, 2),
            engine::CommonFormat::Float32, true);
        // 48000 frames at 48 kHz make the header state 1.00 s; two channels make that 96000
        // floats.
        auto buffer = engine::PCMBuffer::make(*format, 48000);
        buffer->setFrameLength(48000);
        std::fill_n(buffer->floatChannelData()[0], 96000, 0.25f);
        file.write(*buffer);
    }
    QFile cut(take);
    ASSERT_TRUE(cut.open(QIODevice::Append));
    // 24000 more frames of two 4-byte floats are 192000 bytes, or 0.5 s. Appended without the
    // writer, they leave the header at 1.00 s while the file holds 1.50 s.
    const std::vector<float> after(24000 * 2, 0.25f);
    cut.write(reinterpret_cast<const char*>(after.data()), qint64(after.size() * sizeof(float)));
    cut.close();
    // An empty file named with a leading dot, the take's name and .recording; its presence is the
    // whole message.
    QFile marker(folder.filePath(QStringLiteral(".Cut.wav.recording")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    oslog::LogCapture log("capture");
    AppModel next(desktop);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !log.messages().empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(log.messages(),
        std::vector<std::string> {
            "take \u201cCut.wav\u201d finished: the run that recorded it ended without "
            "closing it; its header said 1.00 s and now states all 1.50 s it holds" });
    // The test first asks for the controller here, after the log line has appeared, so the news
    // has to reach a controller asked for late. Hence a wait for the text and not a single look.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return next.capture().statusLine().contains(QStringLiteral("Cut.wav")); }));
    EXPECT_EQ(next.capture().statusLine(),
        QStringLiteral(
            "\u201cCut.wav\u201d was cut short when OLBRIX ended: its header now states all 1.50 s "
            "recorded (it said 1.00 s)."));
    EXPECT_FALSE(marker.exists());
    QFile::remove(take);
    if (!existed)
        folder.removeRecursively();
}

} // namespace
} // namespace olbrix
