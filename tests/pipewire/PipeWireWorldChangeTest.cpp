// The mix over PipeWire as the desktop changes under it, heard at the sinks' monitors: a sink
// destroyed and made again, a program killed and started again, the daemon stopped and started.
#include "AppSound.h"
#include "ChainFixture.h"
#include "MonitorProbe.h"
#include "app/chain/MasterChainController.h"
#include "app/shell/AudioServerLine.h"
#include "app/view/PresenceText.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "support/PipeWireWorld.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace olbrix::test {
namespace {

constexpr double kGoneAtItsSink = -60.0;
// Generous: a loaded two-core machine schedules the daemon, the session manager and us late.
constexpr auto kSettle = std::chrono::seconds(15);

// One program, A (1 kHz), playing to sink B; Main plays to sink A. The controller follows the
// inventories as the application's does.
class PipeWireWorldChange : public ChainFixture {
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        if (HasFatalFailure())
            return;
        follow();
        startA();
    }
    void TearDown() override
    {
        a.reset();
        ChainFixture::TearDown();
        processes.reset();
        devices.reset();
    }

    void follow()
    {
        devices = std::make_unique<DeviceInventory>();
        processes = std::make_unique<ProcessInventory>();
        devices->activate();
        processes->activate();
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return devices->devices().size() == 3; }, kSettle));
        chain->followWorld(*devices, *processes);
    }
    void startA()
    {
        a = std::make_unique<TonePlayer>("appA", 1000.0, QStringLiteral("sinkB"));
        processA = a->process();
        ASSERT_NE(processA, 0u);
        // The inventories (and the mix with them) know it once they have published it.
        ASSERT_TRUE(dispatch::pumpMainUntil(
            [&] {
                const auto& listed = processes->processes();
                return std::any_of(listed.begin(), listed.end(),
                    [&](const AudioProcessInfo& p) { return p.id == processA; });
            },
            kSettle));
    }
    QString appA() const { return QStringLiteral("app.") + QString::number(firstProcess); }
    bool statusBecomes(const QString& text)
    {
        return dispatch::pumpMainUntil([&] { return chain->statusLine() == text; }, kSettle);
    }
    // Main on sink A with A in the mix, engaged and heard there (not at sink B).
    void engageA()
    {
        chain->setOutputs({ QStringLiteral("sinkA") }, MasterChainController::mainID);
        chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
        firstProcess = processA;
        chain->engage();
        ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
        MonitorProbe atA(QStringLiteral("sinkA"));
        ASSERT_TRUE(atA.ready());
        ASSERT_TRUE(dispatch::pumpMainUntil(
            [&] { return atA.frames() > kAppRate && atA.levelOver(0.5, 1000.0) > -13.0; }, kSettle))
            << "A through Main at sink A: " << atA.levelOver(0.5, 1000.0) << " dBFS";
    }
    // Whether a stream of this process is linked into the sink's playback ports.
    static bool playsInto(const QString& sink)
    {
        const auto listed = PrivatePipeWire::shared().run("pw-link", { "-l" });
        if (!listed)
            return false;
        bool intoSink = false;
        for (const QByteArray& line : listed->split('\n')) {
            if (!line.startsWith(' '))
                intoSink = line.startsWith(sink.toUtf8() + ":playback_");
            else if (intoSink && line.contains("|<-") && line.contains(PipeWireWorld::kOwnName))
                return true;
        }
        return false;
    }
    static bool privateSinksLeft()
    {
        const auto text = PrivatePipeWire::shared().run("pw-dump", {});
        return !text || text->contains("olbrix-tap-");
    }

    std::unique_ptr<DeviceInventory> devices;
    std::unique_ptr<ProcessInventory> processes;
    std::unique_ptr<TonePlayer> a;
    hal::ObjectID processA = 0;
    hal::ObjectID firstProcess = 0;
};

// Sink A, all Main plays to, is destroyed: A is heard at its own sink again at once, Main goes
// nowhere and says so; sink A made again under the same name plays Main again, and A is taken.
TEST_F(PipeWireWorldChange, ASinkDestroyedAndMadeAgain)
{
    engageA();
    std::uint64_t removed = 0;
    {
        MonitorProbe atB(QStringLiteral("sinkB"));
        ASSERT_TRUE(atB.ready());
        ASSERT_TRUE(atB.listen(0.5));
        EXPECT_LT(atB.levelOver(0.5, 1000.0), kGoneAtItsSink) << "A is muted at its own sink while mixed";

        const auto sinkA = PrivatePipeWire::shared().nodeID("sinkA");
        ASSERT_TRUE(sinkA);
        // From the moment the tool that destroys it starts: its own start-up is counted too.
        removed = monotonicNow();
        ASSERT_TRUE(PrivatePipeWire::shared().run("pw-cli", { "destroy", QString::number(*sinkA) }));
        ASSERT_TRUE(statusBecomes("Main has no output: Sink A is gone. App A plays at its own output again."))
            << chain->statusLine().toStdString();
        const double saidAfterMs = double(monotonicNow() - removed) / 1e6;
        EXPECT_TRUE(chain->isEngaged());
        EXPECT_TRUE(chain->goesNowhere(MasterChainController::mainID));
        EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged — no output");
        EXPECT_EQ(chain->outputSummary(MasterChainController::mainID), "No output — goes nowhere yet.");
        EXPECT_FALSE(playsInto(QStringLiteral("sinkB"))) << "Main does not move to the other sink";
        ASSERT_TRUE(
            dispatch::pumpMainUntil([&] { return atB.firstHeard(removed, 1000.0).has_value(); }, kSettle))
            << "no silence everywhere";
        const double heardAfterMs = double(*atB.firstHeard(removed, 1000.0) - removed) / 1e6;
        std::cout << "[ measured ] sink removed → the status line says so after at most " << saidAfterMs
                  << " ms, A heard at its own sink after " << heardAfterMs << " ms\n";
    }
    // Levels from recordings of their own (a take spoilt by a missed cycle is taken again).
    EXPECT_NEAR(levelAt(recordMonitor(QStringLiteral("sinkB"), 1.0), 1000.0), -12.0, 0.5);
    EXPECT_FALSE(privateSinksLeft());

    ASSERT_TRUE(PrivatePipeWire::shared().createSink("sinkA", "Sink A"));
    const std::uint64_t back = monotonicNow();
    ASSERT_TRUE(statusBecomes("Main plays again: Sink A is back.")) << chain->statusLine().toStdString();
    EXPECT_FALSE(chain->goesNowhere(MasterChainController::mainID));
    EXPECT_EQ(PresenceText::engageLabel(chain->run(), chain->outputs()), "Engaged");
    MonitorProbe atA(QStringLiteral("sinkA"));
    ASSERT_TRUE(atA.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atA.firstHeard(back, 1000.0).has_value(); }, kSettle))
        << "what is checked is what plays: " << atA.levelOver(1.0, 1000.0) << " dBFS at sink A";
    std::cout << "[ measured ] sink made again → A heard there through Main after at most "
              << double(*atA.firstHeard(back, 1000.0) - back) / 1e6 << " ms\n";
    const auto heard = recordMonitors({ QStringLiteral("sinkA"), QStringLiteral("sinkB") }, 1.0);
    EXPECT_NEAR(levelAt(heard[0], 1000.0), -12.0, 0.5);
    EXPECT_LT(levelAt(heard[1], 1000.0), kGoneAtItsSink) << "taken again";
}

// Main on both sinks (an aggregate clocked by sink A): sink B destroyed, Main plays on at sink A;
// sink B made again, Main plays at both.
TEST_F(PipeWireWorldChange, OneOfTwoSinksDestroyedLeavesTheOtherPlaying)
{
    chain->setOutputs({ QStringLiteral("sinkA"), QStringLiteral("sinkB") }, MasterChainController::mainID);
    chain->setPreferredClock(QStringLiteral("sinkA"), MasterChainController::mainID);
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    firstProcess = processA;
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    {
        MonitorProbe atA(QStringLiteral("sinkA"));
        ASSERT_TRUE(atA.ready());
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atA.levelOver(0.5, 1000.0) > -13.0; }, kSettle));

        const auto sinkB = PrivatePipeWire::shared().nodeID("sinkB");
        ASSERT_TRUE(sinkB);
        ASSERT_TRUE(PrivatePipeWire::shared().run("pw-cli", { "destroy", QString::number(*sinkB) }));
        ASSERT_TRUE(statusBecomes("Main plays on 1 output: Sink B is gone."))
            << chain->statusLine().toStdString();
        EXPECT_FALSE(chain->goesNowhere(MasterChainController::mainID));
        ASSERT_TRUE(atA.listen(1.0));
        std::cout << "[ measured ] one of two sinks removed: sink A over the second after "
                  << atA.levelOver(1.0, 1000.0) << " dBFS\n";
    }
    EXPECT_NEAR(levelAt(recordMonitor(QStringLiteral("sinkA"), 1.0), 1000.0), -12.0, 0.5) << "plays on";

    ASSERT_TRUE(PrivatePipeWire::shared().createSink("sinkB", "Sink B"));
    ASSERT_TRUE(statusBecomes("Main plays on 2 outputs: Sink B is back."))
        << chain->statusLine().toStdString();
    MonitorProbe atB(QStringLiteral("sinkB"));
    ASSERT_TRUE(atB.ready());
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return atB.levelOver(0.5, 1000.0) > -13.0; }, kSettle))
        << "what is checked is what plays";
    chain->disengage();
}

// A, in the mix, is killed: its tap goes at once and its row says it is not running; started
// again, it is taken again and heard through Main only.
TEST_F(PipeWireWorldChange, AProgramKilledAndStartedAgain)
{
    engageA();
    a->quit();
    ASSERT_TRUE(statusBecomes("App A is not running; it rejoins the mix when it plays again."))
        << chain->statusLine().toStdString();
    EXPECT_FALSE(chain->isRunning(appA()));
    EXPECT_TRUE(dispatch::pumpMainUntil([] { return !privateSinksLeft(); }, kSettle))
        << "its tap is released";

    startA();
    ASSERT_TRUE(statusBecomes("App A is back in the mix.")) << chain->statusLine().toStdString();
    EXPECT_TRUE(chain->isRunning(appA()));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { processA } });
    MonitorProbe atA(QStringLiteral("sinkA"));
    MonitorProbe atB(QStringLiteral("sinkB"));
    ASSERT_TRUE(atA.ready() && atB.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atA.levelOver(0.5, 1000.0) > -13.0; }, kSettle));
    ASSERT_TRUE(atB.listen(1.0));
    EXPECT_LT(atB.levelOver(0.8, 1000.0), kGoneAtItsSink);
    chain->disengage();
    EXPECT_TRUE(dispatch::pumpMainUntil([] { return !privateSinksLeft(); }, kSettle));
}

// A, in the mix, quits. A program of the same binary under another name (OtherApp) starts, and one
// of A's very identity that only records: neither is taken for A. OtherApp is heard at its own sink,
// never through Main; A started again is taken again.
TEST_F(PipeWireWorldChange, AnotherProgramOfTheSameBinaryIsNeverTakenForASource)
{
    engageA();
    a->quit();
    ASSERT_TRUE(statusBecomes("App A is not running; it rejoins the mix when it plays again."))
        << chain->statusLine().toStdString();

    QTemporaryDir folder(memoryFolderTemplate());
    const auto recorder = PrivatePipeWire::shared().launch("pw-play",
        { "--record", "--target", "sinkB", "-P", "{ node.name=recorder stream.capture.sink=true }",
            folder.filePath("recorded.wav") });
    const std::uint64_t started = monotonicNow();
    TonePlayer other("otherApp", 440.0, QStringLiteral("sinkB"), QStringLiteral("application.name=OtherApp"));
    const hal::ObjectID otherProcess = other.process();
    ASSERT_NE(otherProcess, 0u);
    const auto listed = [&](std::int64_t pid) {
        const auto& all = processes->processes();
        return std::any_of(all.begin(), all.end(), [&](const AudioProcessInfo& p) { return p.pid == pid; });
    };
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return listed(other.pid()) && listed(recorder->processId()); }, kSettle));
    for (const AudioProcessInfo& process : processes->processes())
        std::cout << "[ measured ] pid " << process.pid << " is \""
                  << process.bundleID.value_or("?").toStdString() << "\""
                  << (process.isRunningOutput ? ", playing" : "")
                  << (process.isRunningInput ? ", recording" : "") << "\n";
    MonitorProbe atA(QStringLiteral("sinkA"));
    MonitorProbe atB(QStringLiteral("sinkB"));
    ASSERT_TRUE(atA.ready() && atB.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atB.firstHeard(started, 440.0).has_value(); }, kSettle))
        << "OtherApp at its own sink: " << atB.levelOver(0.5, 440.0) << " dBFS";
    // Time for the mix to take it, were it to.
    ASSERT_TRUE(atA.listen(1.0) && atB.listen(1.0));
    std::cout << "[ measured ] OtherApp (same binary as A) from its start: heard at its own sink after "
              << double(*atB.firstHeard(started, 440.0) - started) / 1e6 << " ms; over the next second "
              << atB.levelOver(1.0, 440.0) << " dBFS there, " << atA.levelOver(1.0, 440.0)
              << " dBFS through Main\n";
    EXPECT_FALSE(chain->isRunning(appA()));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { processA } }) << "nothing taken";
    EXPECT_EQ(chain->channels().front().name, "App A");
    EXPECT_LT(atA.levelOver(1.0, 440.0), kGoneAtItsSink) << "OtherApp is not played through Main";
    EXPECT_GT(atB.levelOver(1.0, 440.0), -13.0) << "OtherApp plays at its own sink";

    startA();
    ASSERT_TRUE(statusBecomes("App A is back in the mix.")) << chain->statusLine().toStdString();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atA.levelOver(0.5, 1000.0) > -13.0; }, kSettle))
        << "A through Main: " << atA.levelOver(0.5, 1000.0) << " dBFS";
    ASSERT_TRUE(atA.listen(1.0) && atB.listen(1.0));
    EXPECT_LT(atA.levelOver(0.8, 440.0), kGoneAtItsSink) << "OtherApp still not through Main";
    EXPECT_GT(atB.levelOver(0.8, 440.0), -13.0) << "OtherApp still at its own sink";
    EXPECT_LT(atB.levelOver(0.8, 1000.0), kGoneAtItsSink) << "A is taken from its own sink";
    std::cout << "[ measured ] A started again: " << atA.levelOver(0.8, 1000.0) << " dBFS through Main, "
              << atB.levelOver(0.8, 1000.0) << " dBFS at its own sink\n";
    chain->disengage();
    recorder->kill();
    recorder->waitForFinished(3000);
}

// The daemon (and its session manager) stopped and started: the run ends in words, the footer says
// the server does not answer; back, the devices and the program return and engaging again takes A
// (now another process) with no change to the mix. Leaves the daemon as the environment made it.
TEST_F(PipeWireWorldChange, TheDaemonStoppedAndStarted)
{
    engageA();
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    a.reset();
    daemon.stop();
    ASSERT_TRUE(statusBecomes("The audio server does not answer: the mix stopped."))
        << chain->statusLine().toStdString();
    EXPECT_FALSE(chain->isEngaged()) << "never engaged over nothing";
    EXPECT_FALSE(devices->isServerAnswering());
    EXPECT_EQ(audioServerLine("Audio server: PipeWire", devices->isServerAnswering()),
        "Audio server: PipeWire \u2014 not answering");

    QElapsedTimer restart;
    restart.start();
    ASSERT_TRUE(daemon.start()) << daemon.error().toStdString();
    // Engaged before the sinks are back, the refusal names the output as the window does.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return devices->isServerAnswering(); }, kSettle));
    chain->engage();
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_EQ(chain->statusLine().toStdString(),
        "No destination could start \u2014 Main: Output device Sink A is no longer connected.");
    ASSERT_TRUE(daemon.createSink("sinkA", "Sink A"));
    ASSERT_TRUE(daemon.createSink("sinkB", "Sink B"));
    ASSERT_TRUE(daemon.createSource("micA", "Mic A"));
    const qint64 daemonBack = restart.elapsed();
    startA();
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] {
            return devices->isServerAnswering() && devices->devices().size() == 3 && chain->isRunning(appA());
        },
        kSettle));
    EXPECT_EQ(chain->channels().front().kind, SourceKind { AppSource { processA } }) << "re-resolved";
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    std::cout << "[ measured ] daemon restart: daemon and sinks back after " << daemonBack
              << " ms, engaged again after " << restart.elapsed() << " ms (the program started in between)\n";
    MonitorProbe atA(QStringLiteral("sinkA"));
    ASSERT_TRUE(atA.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return atA.levelOver(0.5, 1000.0) > -13.0; }, kSettle));
    chain->disengage();
}

} // namespace
} // namespace olbrix::test
