// Hostile LV2 plug-ins of our own (tests/helpers/lv2hostile) in Main's chain, in virtual time:
// one that writes what must never reach the speakers, and one whose run() faults, which ends the
// process. That one plays in a child (this program again): its first run dies, its second start
// names the plug-in and a recall of the chain that holds it loads it bypassed.
#include "app/chain/PluginCrashRecord.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/oslog/LogCapture.h"
#include "support/ChildTestEnvironment.h"
#include "support/InsertFixture.h"
#include "support/SignalAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace olbrix::test {
namespace {

const std::vector<au::Component>& hostileBundle()
{
    // The bundle is scanned once, on the first call, and every later call returns the same list.
    // Both fixtures hand it to the component manager through their registrations.
    static const std::vector<au::Component> components = au::lv2::Source(
        { std::string(OLBRIX_TEST_HOSTILE_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
                                                             .scan();
    return components;
}

AudioUnitDescriptor hostileDescriptor(const char* uri)
{
    // The search goes through the application's own catalogue, so a fixture's registration must be
    // in place first. A plug-in that is not found throws, which fails the calling test instead of
    // passing an empty descriptor on.
    for (const auto& d : AudioUnitCatalog::installedEffects()) {
        if (d.componentFormat == EffectFormat::lv2 && d.id == QString::fromUtf8(uri))
            return d;
    }
    throw std::runtime_error("hostile test plug-in not in the catalogue");
}

constexpr const char* kBadNumbers = "urn:olbrix:test:bad-numbers";
constexpr const char* kFaultingRun = "urn:olbrix:test:faulting-run";

float loudest(const std::vector<float>& samples)
{
    float peak = 0;
    // A sample that is not finite counts as infinity. Without that, std::max(peak, NaN) would
    // return the old peak, because every comparison with NaN is false, and a NaN at the speakers
    // would go unnoticed.
    for (const float sample : samples)
        peak = std::max(peak, std::isfinite(sample) ? std::fabs(sample) : INFINITY);
    return peak;
}

class HostilePlugins : public InsertFixture {
protected:
    // Each test starts from a running mix in which A's tone is known to reach the speakers, so a
    // later silence can be put down to the plug-in. A fatal failure here makes the test body be
    // skipped.
    void SetUp() override
    {
        InsertFixture::SetUp();
        addA();
        chain->engage();
        ASSERT_TRUE(chain->isEngaged());
        run(0.5);
        ASSERT_NEAR(heardTone(), MixWorld::kToneLevel, 0.015);
    }

    double heardTone() const
    {
        // Only the last quarter second is measured. The tests run half a second after each change,
        // so the moment of the change itself lies outside this window.
        return toneAmplitude(
            world.heard(world.speakers, 0.25, 0), MixWorld::kSampleRate, MixWorld::kFrequencyA);
    }

    // Being a member, this is set up during construction and so before SetUp(), which means the
    // hostile plug-ins are in the catalogue by the time a test looks one up.
    au::ComponentManager::Registration registration { au::ComponentManager::shared().addSource(
        [] { return hostileBundle(); }) };
};

TEST_F(HostilePlugins, OutputThatIsNoNumberOrRunsAwayIsSilencedAndTheWindowSaysWhichAndWhy)
{
    // Each mode is one way of writing bad output. 1e30 is still a finite float but stands at +600
    // dBFS, so it is caught by the level limit and reported with other words than NaN and
    // infinity.
    const struct {
        float mode;
        const char* what;
        const char* status;
        const char* mark;
    } cases[] = {
        { 1, "NaN", "Test Bad Numbers on Main wrote samples that are not numbers: its output is silenced.",
            "Silenced: it wrote samples that are not numbers." },
        { 2, "infinity",
            "Test Bad Numbers on Main wrote samples that are not numbers: its output is silenced.",
            "Silenced: it wrote samples that are not numbers." },
        { 3, "1e30", "Test Bad Numbers on Main wrote samples beyond +60 dBFS: its output is silenced.",
            "Silenced: it wrote samples beyond +60 dBFS." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads a fresh instance, which starts in mode 0, and shows it harmless before
        // the bad mode is switched on.
        const QUuid slot = load(hostileDescriptor(kBadNumbers));
        ASSERT_FALSE(slot.isNull());
        run(0.5);
        EXPECT_NEAR(heardTone(), MixWorld::kToneLevel, 0.015) << "mode 0 passes its input";
        EXPECT_TRUE(chain->insertWarning(slot).isEmpty());

        // Counting starts after the load, so the load's own notices are left out. The plug-in
        // keeps writing bad blocks for the whole half second, yet exactly one change of Main may
        // be announced.
        int changes = 0;
        const auto connection = QObject::connect(chain.get(), &MasterChainController::destinationChanged,
            [&](const QString& id) { changes += id == MasterChainController::mainID ? 1 : 0; });
        setParameter(slot, 2, c.mode);
        run(0.5);
        // Disconnected before the slot is removed, which would not belong to the count, and before
        // the counter that the lambda holds by reference goes out of scope.
        QObject::disconnect(connection);
        // App B plays at the speakers beside the mix: only it is heard.
        EXPECT_LE(loudest(world.heard(world.speakers, 0.25, 0)), MixWorld::kToneLevel + 1e-4)
            << "nothing of Main";
        EXPECT_LT(heardTone(), 0.001);
        EXPECT_EQ(chain->statusLine(), QString::fromUtf8(c.status));
        EXPECT_EQ(chain->insertWarning(slot), QString::fromUtf8(c.mark));
        EXPECT_EQ(changes, 1) << "the views hear of it once";

        // The silence belongs to the slot, not to Main: once the slot is gone A's tone is back,
        // and the next case starts from the same state.
        chain->removeSlot(slot, MasterChainController::mainID);
        run(0.5);
        EXPECT_NEAR(heardTone(), MixWorld::kToneLevel, 0.015);
    }
}

TEST_F(HostilePlugins, LoudOutputWithinSixtyDecibelsAboveFullScalePlaysOn)
{
    const QUuid slot = load(hostileDescriptor(kBadNumbers));
    ASSERT_FALSE(slot.isNull());
    const QString added = chain->statusLine();
    // 20·log10(999) is 59.99 dBFS, just inside the limit, which an amplitude of 1000 would reach.
    setParameter(slot, 2, 4); // -999 in every sample
    run(0.5);
    // App B plays beside the mix and can raise or lower the peak by up to its own level, so that
    // level is the tolerance around 999.
    EXPECT_NEAR(loudest(world.heard(world.speakers, 0.25, 0)), 999.0F, MixWorld::kToneLevel + 1e-3)
        << "with app B";
    EXPECT_TRUE(chain->insertWarning(slot).isEmpty());
    EXPECT_EQ(chain->statusLine(), added);
}

// A start after a run that ended while the plug-in ran (its marker left in the data folder): the
// recall loads it bypassed until it is added by hand; then it is trusted again, and a start after a
// clean end says nothing.
TEST_F(HostilePlugins, AddedByHandAPluginThatEndedARunIsRecalledActiveAgain)
{
    const AudioUnitDescriptor plugin = hostileDescriptor(kBadNumbers);
    ASSERT_FALSE(load(plugin).isNull());
    chain->savePreset(QStringLiteral("Kept"));
    // The controller ends before the marker is written. A clean end leaves no marker, so one
    // written earlier could not stand for a run that was cut off.
    chain.reset();
    PluginCrashRecord(PluginCrashRecord::defaultFolder())
        .setRunning({ RecordedPlugin { plugin.componentFormat, plugin.id, plugin.name } });

    chain = std::make_unique<MasterChainController>(*permission);
    EXPECT_EQ(chain->statusLine(),
        QStringLiteral("OLBRIX ended while Test Bad Numbers was running: a recalled chain loads it bypassed "
                       "until you add it again."));
    const auto recalled = [this] {
        chain->loadPreset(QStringLiteral("Kept"));
        EXPECT_TRUE(settle());
        // The chain is read only after settle(), when the recalled inserts have loaded. An empty
        // chain gives a default slot, since front() on an empty list is undefined.
        const auto main = chain->destination(MasterChainController::mainID);
        return main->chain.slotList().empty() ? InsertSlot {} : main->chain.slotList().front();
    };
    const InsertSlot held = recalled();
    EXPECT_TRUE(held.isBypassed);
    EXPECT_EQ(chain->statusLine(),
        QStringLiteral(
            "Recalled 'Kept' — 1 insert(s). Test Bad Numbers loaded bypassed: OLBRIX ended while it "
            "was running."));
    EXPECT_EQ(chain->insertWarning(held.id),
        QStringLiteral("Bypassed: OLBRIX ended while it was running. Add it again to run it."));

    // The preset is not saved again, so the same stored chain is recalled both times. What differs
    // is the record of suspect plug-ins, which adding this one by hand has cleared.
    ASSERT_FALSE(load(plugin).isNull());
    const InsertSlot trusted = recalled();
    EXPECT_FALSE(trusted.isBypassed);
    EXPECT_EQ(chain->statusLine(), QStringLiteral("Recalled 'Kept' — 1 insert(s)."));
    EXPECT_TRUE(chain->insertWarning(trusted.id).isEmpty());

    // The old controller is destroyed before the new one is built; a bare assignment would
    // construct the new one while the old still lived, and it would not be a start after a clean
    // end.
    chain.reset();
    chain = std::make_unique<MasterChainController>(*permission);
    EXPECT_EQ(chain->statusLine(), QStringLiteral("Idle. Engage to run audio through the mix."));
}

// ---- a plug-in that ends the run, across two runs of a child

// The child's steps share one data folder, which the parent names.
constexpr const char* kChildStep = "OLBRIX_TEST_CRASH_STEP";
constexpr const char* kChildData = "OLBRIX_TEST_CRASH_DATA";

// Points the data folder at `folder` while it lives.
class DataFolderAt {
public:
    explicit DataFolderAt(const QByteArray& folder)
        : m_before(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder);
    }
    ~DataFolderAt() { qputenv("XDG_DATA_HOME", m_before); }
    // A copy would put the old folder back when it was destroyed, while the first object was still
    // meant to hold the new one.
    DataFolderAt(const DataFolderAt&) = delete;
    DataFolderAt& operator=(const DataFolderAt&) = delete;

private:
    QByteArray m_before;
};

class PluginCrashChild : public InsertFixture {
protected:
    // The fixture's own controller reads another folder: the step's is made after the switch.
    void startInSharedFolder()
    {
        chain.reset();
        chain = std::make_unique<MasterChainController>(*permission);
    }

    DataFolderAt folder { qgetenv(kChildData) };
    au::ComponentManager::Registration registration { au::ComponentManager::shared().addSource(
        [] { return hostileBundle(); }) };
};

// Run only inside the child that PluginCrash.IsNamedAtTheNextStartAndRecalledBypassed starts.
TEST_F(PluginCrashChild, Step)
{
    // In an ordinary run of the whole program the variable is unset and the test skips itself;
    // otherwise its faulting step would end the entire run.
    const QByteArray step = qgetenv(kChildStep);
    if (step.isEmpty())
        GTEST_SKIP() << "run by PluginCrash.IsNamedAtTheNextStartAndRecalledBypassed";
    // The capture begins before the controller is made, because the line the parent looks for is
    // logged while the controller starts.
    oslog::LogCapture log("chain");
    startInSharedFolder();
    // The parent finds these lines by their prefixes in the child's output, so the wording here
    // and in the parent's checks has to change together.
    std::printf("start: %s\n", qPrintable(chain->statusLine()));
    if (step == "crash") {
        addA();
        ASSERT_FALSE(load(hostileDescriptor(kFaultingRun)).isNull());
        // Saved before the mix runs, since nothing after the first block is reached and the second
        // child needs this preset.
        chain->savePreset(QStringLiteral("Crashy"));
        chain->engage();
        ASSERT_TRUE(chain->isEngaged());
        // Output to a pipe is buffered, and a process killed by a fault loses what it has not
        // flushed, including the start line above.
        std::fflush(stdout);
        run(0.5); // its first block ends the process
        std::printf("survived\n");
        return;
    }
    for (const auto& line : log.messages())
        std::printf("log: %s\n", line.c_str());
    chain->loadPreset(QStringLiteral("Crashy"));
    ASSERT_TRUE(settle());
    std::printf("recall: %s\n", qPrintable(chain->statusLine()));
    const auto main = chain->destination(MasterChainController::mainID);
    ASSERT_EQ(main->chain.slotList().size(), 1U);
    const InsertSlot slot = main->chain.slotList().front();
    std::printf("bypassed: %d\n", slot.isBypassed ? 1 : 0);
    std::printf("mark: %s\n", qPrintable(chain->insertWarning(slot.id)));
    // Now the chain plays with the plug-in bypassed. Running it would end this process as before,
    // so reaching the last line shows that it was not called.
    addA();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    run(0.5);
    std::printf("played on\n");
    std::fflush(stdout);
}

struct ChildRun {
    bool crashed = false;
    QString output;
};

ChildRun runChild(const QString& step, const QString& data)
{
    QProcess child;
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(kChildStep), step);
    environment.insert(QString::fromLatin1(kChildData), data);
    environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The child's standard error joins its standard output, so a failed check can show everything
    // the child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=PluginCrashChild.Step") });
    EXPECT_TRUE(child.waitForFinished(120000));
    ChildRun result;
    // Killed by the fault; a sanitizer's handler reports it and exits with a failure instead.
    result.crashed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    result.output = QString::fromLocal8Bit(child.readAll());
    return result;
}

TEST(PluginCrash, IsNamedAtTheNextStartAndRecalledBypassed)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString marker = data.filePath(QStringLiteral("OLBRIX/running-plugins.json"));

    const ChildRun first = runChild(QStringLiteral("crash"), data.path());
    // A failed assertion in the child also gives a non-zero exit code and counts as crashed. The
    // marker read below tells the two apart by showing that the plug-in was recorded as running.
    ASSERT_TRUE(first.crashed) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(QStringLiteral("survived"))) << first.output.toStdString();
    // The first start finds the data folder empty and has nothing to report, so the notice in the
    // second run can only come from the first.
    EXPECT_TRUE(first.output.contains(QStringLiteral("start: Idle. Engage to run audio through the mix.")))
        << first.output.toStdString();
    QFile left(marker);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "the crashed run left its marker";
    EXPECT_TRUE(left.readAll().contains(kFaultingRun));
    left.close();

    const ChildRun second = runChild(QStringLiteral("recall"), data.path());
    const std::string said = second.output.toStdString();
    ASSERT_FALSE(second.crashed) << said;
    // A skipped test also exits with zero, so the exit code alone would not show that the step
    // ran.
    EXPECT_TRUE(second.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << said;
    const QString named = QStringLiteral("OLBRIX ended while Test Faulting Run was running: a recalled chain "
                                         "loads it bypassed until you add it again.");
    EXPECT_TRUE(second.output.contains(QStringLiteral("start: ") + named)) << said;
    EXPECT_TRUE(second.output.contains(QStringLiteral("log: ") + named + QStringLiteral(" (lv2:")
        + QString::fromLatin1(kFaultingRun) + u')'))
        << said;
    EXPECT_TRUE(
        second.output.contains(QStringLiteral("recall: Recalled 'Crashy' — 1 insert(s). Test Faulting "
                                              "Run loaded bypassed: OLBRIX ended while it was running.")))
        << said;
    EXPECT_TRUE(second.output.contains(QStringLiteral("bypassed: 1"))) << said;
    EXPECT_TRUE(second.output.contains(
        QStringLiteral("mark: Bypassed: OLBRIX ended while it was running. Add it again to run it.")))
        << said;
    EXPECT_TRUE(second.output.contains(QStringLiteral("played on"))) << said;
    EXPECT_FALSE(QFile::exists(marker)) << "a clean end leaves no marker";
    // The marker is gone but the suspicion is kept in a file of its own, because the plug-in has
    // not been added by hand again.
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("OLBRIX/suspect-plugins.json"))));
}

} // namespace
} // namespace olbrix::test
