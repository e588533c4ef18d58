// The mix over PipeWire, heard where a listener hears it: a program plays on sink A, the mix takes
// it, runs it through Main's chain and plays it to sink A again.
#include "AppSound.h"
#include "ChainFixture.h"
#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MixStatusText.h"
#include "app/permissions/CapturePermission.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "support/PipeWireWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace olbrix::test {
namespace {

constexpr double kGone = -72.0;

class PipeWireMix : public ChainFixture {
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        if (HasFatalFailure())
            return;
        a = std::make_unique<TonePlayer>("appA", 1000.0);
        b = std::make_unique<TonePlayer>("appB", 440.0);
        processA = a->process();
        ASSERT_NE(processA, 0u);
        ASSERT_NE(b->process(), 0u);
        QThread::msleep(800);
    }
    QString appA() const { return QStringLiteral("app.") + QString::number(processA); }
    // What sink A plays over `seconds`, after the session manager and the mix settled.
    std::vector<float> heardAtA(double seconds = 1.5)
    {
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1200));
        chain->refreshMeters();
        return recordMonitor("sinkA", seconds);
    }
    static AudioUnitDescriptor installed(au::FourCharCode subtype)
    {
        const auto effects = AudioUnitCatalog::installedEffects();
        const QString code = QStringLiteral(":%1:").arg(subtype, 8, 16, QLatin1Char('0'));
        const auto it = std::find_if(effects.begin(), effects.end(),
            [&](const AudioUnitDescriptor& d) { return d.id.contains(code); });
        EXPECT_NE(it, effects.end());
        return it == effects.end() ? AudioUnitDescriptor {} : *it;
    }
    static bool leftovers(QByteArray* dump = nullptr)
    {
        const auto text = PrivatePipeWire::shared().run("pw-dump", {});
        if (dump && text)
            *dump = *text;
        return !text || text->contains("olbrix-tap-");
    }

    std::unique_ptr<TonePlayer> a;
    std::unique_ptr<TonePlayer> b;
    hal::ObjectID processA = 0;
};

TEST_F(PipeWireMix, AProgramInTheMixIsHeardOnceThroughItsGainAndMainsChain)
{
    chain->setOutputs({ QStringLiteral("sinkA") }, MasterChainController::mainID);
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");

    auto heard = heardAtA();
    std::cout << "[ measured ] through the mix: A " << levelAt(heard, 1000.0) << " dBFS, B "
              << levelAt(heard, 440.0) << " dBFS; mix latency " << chain->latencyMs() << " ms\n";
    EXPECT_NEAR(levelAt(heard, 1000.0), -12.0, 0.3) << "once: neither doubled nor lost";
    EXPECT_NEAR(levelAt(heard, 440.0), -12.0, 0.3) << "B plays direct";

    chain->setGain(appA(), 0.5f);
    heard = heardAtA();
    std::cout << "[ measured ] gain 0.5: A " << levelAt(heard, 1000.0) << " dBFS\n";
    EXPECT_NEAR(levelAt(heard, 1000.0), -18.0, 0.3);

    chain->setGain(appA(), 1.0f);
    chain->addPlugin(installed(au::kSubtypeTrim), MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain->isBusy(); }));
    const auto slot = chain->destination(MasterChainController::mainID)->chain.slotList().back().id;
    const auto unit = chain->loadedUnit(slot, MasterChainController::mainID);
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    heard = heardAtA();
    std::cout << "[ measured ] Trim -6 dB: A " << levelAt(heard, 1000.0) << " dBFS\n";
    EXPECT_NEAR(levelAt(heard, 1000.0), -18.0, 0.3);

    chain->disengage();
    heard = heardAtA();
    EXPECT_NEAR(levelAt(heard, 1000.0), -12.0, 0.3) << "A plays direct again";
    QByteArray dump;
    EXPECT_FALSE(leftovers(&dump)) << "no private sink and no stream pointed at one";
}

TEST_F(PipeWireMix, ASendOnAnAggregateOfBothSinksIsHeardOnEachAndSurvivesANewClockMaster)
{
    const QString sinkA = QStringLiteral("sinkA"), sinkB = QStringLiteral("sinkB");
    chain->setOutputs({ sinkA }, MasterChainController::mainID);
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    chain->addSend();
    chain->toggleRoute(appA(), "send.1");
    chain->toggleRoute(appA(), MasterChainController::mainID);
    chain->setOutputs({ sinkA, sinkB }, "send.1");
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->outputSummary("send.1"), "2 outputs — OLBRIX built the aggregate, drift-compensated.");

    for (const QString& clock : { sinkA, sinkB }) {
        chain->setPreferredClock(clock, "send.1");
        EXPECT_EQ(chain->statusLine(), "Clock master → " + clock);
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1500));
        const auto heard = recordMonitors({ sinkA, sinkB }, 1.5);
        const auto& atA = heard[0];
        const auto& atB = heard[1];
        std::cout << "[ measured ] send, clock " << clock.toStdString() << ": sink A " << levelAt(atA, 1000.0)
                  << " dBFS, sink B " << levelAt(atB, 1000.0) << " dBFS, " << countDiscontinuities(atB)
                  << " discontinuities at B\n";
        EXPECT_NEAR(levelAt(atA, 1000.0), -12.0, 0.3);
        EXPECT_NEAR(levelAt(atB, 1000.0), -12.0, 0.3);
    }
    chain->disengage();
    EXPECT_FALSE(leftovers());
}

// A new clock master rebuilds the aggregate's streams while the taps' readers run: a stream still
// being set up must not be run by a reader's cycle (it once crashed the process, 1 in ~10 changes).
TEST_F(PipeWireMix, AnAggregateSurvivesItsClockMasterChangedAgainAndAgain)
{
    const QString sinkA = QStringLiteral("sinkA"), sinkB = QStringLiteral("sinkB");
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    chain->setOutputs({ sinkA, sinkB }, MasterChainController::mainID);
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    for (int change = 0; change < 24; ++change) {
        chain->setPreferredClock(change % 2 ? sinkA : sinkB, MasterChainController::mainID);
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(40 + 37 * (change % 4)));
    }
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1500));
    const auto heard = recordMonitors({ sinkA, sinkB }, 1.0);
    // An output left unlinked or paused is said to play nothing; one fed silence is not.
    const std::string state = chain->statusLine().toStdString() + "; outputs fallen silent "
        + std::to_string(chain->silentOutputCount()) + ", underruns " + std::to_string(chain->underruns());
    EXPECT_NEAR(levelAt(heard[0], 1000.0), -12.0, 0.3) << state;
    EXPECT_NEAR(levelAt(heard[1], 1000.0), -12.0, 0.3) << state;
    chain->disengage();
    EXPECT_FALSE(leftovers());
}

// The links from the mix's output stream to its sink taken away (by another program, a patchbay):
// the sink plays nothing of the mix while the mix plays on, and that is counted and said.
TEST_F(PipeWireMix, AnOutputStreamLeftWithoutItsLinksIsSaidToPlayNothing)
{
    chain->setOutputs({ QStringLiteral("sinkA") }, MasterChainController::mainID);
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    // Heard at all is enough here: a loaded machine's lost cycles take a dB or two.
    ASSERT_GT(levelAt(heardAtA(), 1000.0), -24.0) << "the mix plays";
    EXPECT_EQ(chain->silentOutputCount(), 0u);

    auto& daemon = PrivatePipeWire::shared();
    const auto links
        = daemon.run(QStringLiteral("pw-link"), { QStringLiteral("-l"), QStringLiteral("-I") }, 2000);
    ASSERT_TRUE(links);
    QString port;
    int removed = 0;
    for (const QString& line : QString::fromUtf8(*links).split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        if (!line.contains(QStringLiteral("|"))) {
            port = words.size() > 1 ? words[1] : QString();
            continue;
        }
        const bool ours = line.contains(QLatin1String(PipeWireWorld::kOwnName));
        if (port.startsWith(QStringLiteral("sinkA:playback")) && ours) {
            EXPECT_TRUE(daemon.run(QStringLiteral("pw-link"), { QStringLiteral("-d"), words[0] }, 2000));
            ++removed;
        }
    }
    ASSERT_GT(removed, 0) << links->toStdString();
    // Said once the meter saw 2 s without a heard cycle; a loaded machine's timer may come late.
    dispatch::pumpMainUntil([&] { return chain->silentOutputCount() > 0; }, std::chrono::milliseconds(20000));
    const auto heard = recordMonitor("sinkA", 1.0);
    std::cout << "[ measured ] links removed: " << removed << "; sink A: A " << levelAt(heard, 1000.0)
              << " dBFS, B " << levelAt(heard, 440.0)
              << " dBFS; status: " << chain->statusLine().toStdString() << "; silent outputs "
              << chain->silentOutputCount() << ", underruns " << chain->underruns() << "\n";
    EXPECT_LT(levelAt(heard, 1000.0), kGone);
    EXPECT_EQ(chain->silentOutputCount(), 1u);
    EXPECT_EQ(chain->outputSummary(MasterChainController::mainID),
        MixStatusText::playsNothing(QStringLiteral("Main"), SilentOutputs::kQuietSeconds));
    chain->disengage();
}

// The node of this process's stream linked into `sink`'s playback ports; none when there is none.
std::optional<int> ownStreamInto(const QString& sink)
{
    auto& daemon = PrivatePipeWire::shared();
    const auto sinkID = daemon.nodeID(sink);
    const auto dump = daemon.run(QStringLiteral("pw-dump"), {});
    if (!sinkID || !dump)
        return std::nullopt;
    const QJsonArray objects = QJsonDocument::fromJson(*dump).array();
    const auto isOwnNode = [&](int id) {
        return std::any_of(objects.begin(), objects.end(), [&](const QJsonValue& object) {
            return object[QStringLiteral("id")].toInt() == id
                && object[QStringLiteral("info")][QStringLiteral("props")][QStringLiteral("node.name")]
                       .toString()
                == QLatin1String(PipeWireWorld::kOwnName);
        });
    };
    for (const QJsonValue& object : objects) {
        if (object[QStringLiteral("type")].toString() != QStringLiteral("PipeWire:Interface:Link"))
            continue;
        const QJsonValue info = object[QStringLiteral("info")];
        const int from = info[QStringLiteral("output-node-id")].toInt();
        if (info[QStringLiteral("input-node-id")].toInt() == *sinkID && isOwnNode(from))
            return from;
    }
    return std::nullopt;
}

// Main on two sinks, the second on a clock of its own (drift off): the mix's stream into it
// destroyed by another program (a patchbay, pw-cli). The second sink plays nothing of the mix while
// the clock sink plays on; that is counted and said.
TEST_F(PipeWireMix, AnOutputStreamOnAClockOfItsOwnDestroyedIsSaidToPlayNothing)
{
    const QString sinkA = QStringLiteral("sinkA"), sinkB = QStringLiteral("sinkB");
    const QString main = MasterChainController::mainID;
    chain->setOutputs({ sinkA, sinkB }, main);
    chain->setPreferredClock(sinkA, main);
    chain->setDriftEnabled(false, sinkB, main);
    chain->addChannel(AppSource { processA }, QStringLiteral("App A"));
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1500));
    // Heard at all is enough here: a loaded machine's lost cycles take a dB or two.
    ASSERT_GT(levelAt(recordMonitor(sinkB, 1.0), 1000.0), -24.0) << "the mix plays at sink B";
    EXPECT_EQ(chain->silentOutputCount(), 0u);

    const auto stream = ownStreamInto(sinkB);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(
        PrivatePipeWire::shared().run(QStringLiteral("pw-cli"), { "destroy", QString::number(*stream) }));
    // Said once the meter saw 2 s without a heard cycle; a loaded machine's timer may come late.
    dispatch::pumpMainUntil([&] { return chain->silentOutputCount() > 0; }, std::chrono::milliseconds(20000));
    const auto heard = recordMonitors({ sinkA, sinkB }, 1.0);
    std::cout << "[ measured ] stream into sink B destroyed: sink A " << levelAt(heard[0], 1000.0)
              << " dBFS, sink B " << levelAt(heard[1], 1000.0)
              << " dBFS; status: " << chain->statusLine().toStdString() << "; silent outputs "
              << chain->silentOutputCount() << "\n";
    EXPECT_GT(levelAt(heard[0], 1000.0), -24.0) << "the clock sink plays on";
    EXPECT_LT(levelAt(heard[1], 1000.0), kGone);
    EXPECT_EQ(chain->silentOutputCount(), 1u);
    EXPECT_EQ(chain->outputSummary(main),
        MixStatusText::playsNothing(QStringLiteral("Main"), SilentOutputs::kQuietSeconds));
    chain->disengage();
}

TEST_F(PipeWireMix, RecordingOneProgramRecordsItAlone)
{
    CaptureController capture(*permission);
    capture.setSource(AppSource { processA });
    capture.record();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(2000));
    capture.stop();
    ASSERT_TRUE(capture.lastRecording());
    const auto recorded = readWavChannel(capture.lastRecording()->url.toLocalFile(), 0);
    std::cout << "[ measured ] recording of A: 1 kHz " << levelAt(recorded, 1000.0) << " dBFS, 440 Hz "
              << levelAt(recorded, 440.0) << " dBFS over " << recorded.size() << " frames\n";
    EXPECT_NEAR(levelAt(recorded, 1000.0), -12.0, 0.3);
    EXPECT_LT(levelAt(recorded, 440.0), kGone);
    EXPECT_NEAR(levelAt(recordMonitor("sinkA", 1.0), 1000.0), -12.0, 0.3) << "A stays audible";
}

} // namespace
} // namespace olbrix::test
