#include "app/capture/CaptureController.h"
#include "app/midi/MidiControlService.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/midi/EventList.h"
#include "platform/workspace/Workspace.h"
#include "support/AudioFileProbe.h"
#include "support/Lv2Installed.h"
#include "ui/shell/ShellFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace olbrix {
namespace {

// MIDI from the other side of the stand-in MIDI service reaches the running application and is
// heard (or recorded) where a user would notice it.
class MidiStudioRoadTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("midi.enabled"), true);
        start();
        ASSERT_TRUE(shell->model().midi().isListening()) << shell->model().midi().statusLine().toStdString();
        control = midi::emulation::findDestination("OLBRIX Control");
        ASSERT_NE(control, 0u);
    }

    MasterChainController& mix() { return shell->model().chain(); }

    // One MIDI 1.0 channel-voice message on channel 1 (status nibble: 9 note on, 11 CC, 12 PC).
    void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        const std::vector<std::byte> list
            = midi::EventListBuilder()
                  .add(0, { midi::midi1ChannelVoice(0, status, 0, data1, data2) })
                  .bytes();
        const qint64 before = shell->model().midi().eventCount();
        ASSERT_EQ(midi::emulation::sendToDestination(control, list), 0);
        midi::emulation::drain();
        ASSERT_TRUE(
            dispatch::pumpMainUntil([&] { return shell->model().midi().eventCount() == before + 1; }));
    }

    // Amplitude of App A's tone at the speakers over the last half second.
    double heardA()
    {
        world.advance(0.6);
        return world.toneAt(world.speakers, test::MixWorld::kFrequencyA, 0.4);
    }

    static AudioUnitDescriptor trim()
    {
        for (const AudioUnitDescriptor& d : AudioUnitCatalog::installedEffects()) {
            if (d.id.contains(QStringLiteral(":%1:").arg(au::kSubtypeTrim, 8, 16, QLatin1Char('0'))))
                return d;
        }
        throw std::runtime_error("no trim installed");
    }

    void setMainTrim(float decibels)
    {
        const auto main = mix().destination(MasterChainController::mainID);
        ASSERT_EQ(main->chain.slotList().size(), 1u);
        const auto unit = mix().loadedUnit(main->chain.slotList().front().id, MasterChainController::mainID);
        ASSERT_TRUE(unit);
        unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(decibels);
    }

    midi::EndpointRef control = 0;
};

TEST_F(MidiStudioRoadTest, NotesControllersAndProgramChangesDriveTheMixAndTheRecorder)
{
    mix().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix().addChannel(AppSource { world.appB }, QStringLiteral("App B"));
    mix().addPlugin(trim(), MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    setMainTrim(-20.0f);
    mix().savePreset(QStringLiteral("Quiet"));
    ASSERT_EQ(mix().presetNames(), QStringList { QStringLiteral("Quiet") });
    setMainTrim(0.0f);

    send(9, 60, 100); // note 60: engage
    ASSERT_TRUE(mix().isEngaged()) << mix().statusLine().toStdString();
    EXPECT_NEAR(heardA(), test::MixWorld::kToneLevel, 0.02);

    send(11, 7, 64); // CC 7 on channel 1: source 1's gain
    EXPECT_FLOAT_EQ(mix().channels()[0].gain, 64.0f / 127.0f * 2.0f);
    EXPECT_FLOAT_EQ(mix().channels()[1].gain, 1.0f);
    EXPECT_NEAR(heardA(), test::MixWorld::kToneLevel * 64.0 / 127.0 * 2.0, 0.02);

    setMainTrim(-20.0f);
    EXPECT_NEAR(heardA(), 0.0252, 0.006);
    send(11, 80, 127); // CC 80: bypass Main's first slot
    EXPECT_TRUE(mix().destination(MasterChainController::mainID)->chain.slotList().front().isBypassed);
    EXPECT_NEAR(heardA(), 0.252, 0.02);
    send(11, 80, 127); // asking again leaves it bypassed
    EXPECT_TRUE(mix().destination(MasterChainController::mainID)->chain.slotList().front().isBypassed);

    setMainTrim(0.0f);
    send(12, 0, 0); // program change 0: recall "Quiet", its trim at -20 dB and not bypassed
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    EXPECT_FALSE(mix().destination(MasterChainController::mainID)->chain.slotList().front().isBypassed);
    EXPECT_NEAR(heardA(), 0.0252, 0.006);

    send(9, 60, 100); // note 60 again: disengage
    EXPECT_FALSE(mix().isEngaged());

    const QDir folder(shell->model().capture().destinationDirectory());
    const QStringList before = folder.entryList(QDir::Files);
    send(9, 62, 100); // note 62: record (the test tone)
    ASSERT_TRUE(shell->model().capture().isRecording())
        << shell->model().capture().statusLine().toStdString();
    world.advance(0.5);
    send(9, 62, 100); // and stop
    EXPECT_FALSE(shell->model().capture().isRecording());
    const QStringList after = folder.entryList(QDir::Files);
    ASSERT_EQ(after.size(), before.size() + 1);
    ASSERT_TRUE(shell->model().capture().lastRecording());
    const auto probed = test::probeAudioFile(shell->model().capture().lastRecording()->url.toLocalFile());
    ASSERT_TRUE(probed);
    EXPECT_GT(probed->durationSeconds, 0.3);
}

// A shared preset whose trim state holds a key with U+0000 (53 bytes) once aborted the whole
// application when a program change recalled it. Now the recall fails in words and the trim that
// plays stays, heard at the speakers.
TEST_F(MidiStudioRoadTest, AProgramChangeRecallingAHostileStateFailsInWordsAndTheMixPlaysOn)
{
    QDir(ChainPresetStore().directory()).removeRecursively();
    mix().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix().presetNames().isEmpty(); }));
    mix().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix().addPlugin(trim(), MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    mix().savePreset(QStringLiteral("Shared"));
    ASSERT_EQ(mix().presetNames(), QStringList { QStringLiteral("Shared") });
    {
        // Replaced whole, as a download would be, so the folder's listing never meets half a file.
        const QString path = QDir(ChainPresetStore().directory()).filePath(QStringLiteral("Shared.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype from = text.indexOf("\"fullStateBase64\" : \"") + 21;
        const qsizetype to = text.indexOf('"', from);
        text.replace(from, to - from, "YnBsaXN0MDDRAQJiAOkAABABCAsQAAAAAAAAAQEAAAAAAAAAAwAAAAAAAAAAAAAAAAAAABI=");
        QFile aside(path + QStringLiteral(".new"));
        ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
        aside.write(text);
        aside.close();
        ASSERT_EQ(std::rename(qPrintable(aside.fileName()), qPrintable(path)), 0);
    }
    setMainTrim(-20.0f);
    send(9, 60, 100); // engage
    ASSERT_TRUE(mix().isEngaged());
    const double before = heardA();
    const auto chainBefore = mix().destination(MasterChainController::mainID)->chain;

    send(12, 0, 0); // program change 0: recall "Shared"
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    EXPECT_EQ(mix().statusLine().toStdString(),
        "Recall failed: Trim could not restore its saved state: a text in the property list holds a NUL "
        "character (a key holds U+0000)");
    EXPECT_EQ(mix().destination(MasterChainController::mainID)->chain, chainBefore);
    EXPECT_NEAR(heardA(), before, 0.002);
    QDir(ChainPresetStore().directory()).removeRecursively();
}

// A burst of program changes while a recall runs (`C0 01 00`: program 1, then 0): the last one
// received is the chain that stays, recalled once the one in flight ends.
TEST_F(MidiStudioRoadTest, InABurstOfProgramChangesTheLastOneReceivedWins)
{
    QDir(ChainPresetStore().directory()).removeRecursively();
    mix().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix().presetNames().isEmpty(); }));
    mix().addPlugin(trim(), MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    const std::vector<float> trims { -20.0f, -6.0f, -12.0f };
    const QStringList names { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    for (std::size_t i = 0; i < trims.size(); ++i) {
        setMainTrim(trims[i]);
        mix().savePreset(names[qsizetype(i)]);
    }
    ASSERT_EQ(mix().presetNames(), names);
    const auto mainTrim = [&] {
        const auto chainSlots = mix().destination(MasterChainController::mainID)->chain.slotList();
        const auto unit = mix().loadedUnit(chainSlots.front().id, MasterChainController::mainID);
        return unit->parameterTree().parameter(au::GainUnit::kGain)->value();
    };

    const struct {
        std::vector<std::uint8_t> programs;
        std::size_t wins;
    } cases[] = {
        { { 1, 0 }, 0 }, { { 0, 1 }, 1 }, { { 2, 0, 1 }, 1 }, { { 1, 2, 0, 2 }, 2 },
        { { 1, 9 }, 1 }, // no preset 9: nothing to recall, the one in flight stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.programs));
        setMainTrim(3.0f);
        midi::EventListBuilder builder;
        for (const std::uint8_t program : c.programs)
            builder.add(0, { midi::midi1ChannelVoice(0, 12, 0, program, 0) });
        const qint64 before = shell->model().midi().eventCount();
        ASSERT_EQ(midi::emulation::sendToDestination(control, builder.bytes()), 0);
        midi::emulation::drain();
        ASSERT_TRUE(dispatch::pumpMainUntil(
            [&] { return shell->model().midi().eventCount() == before + qint64(c.programs.size()); }));
        ASSERT_TRUE(dispatch::pumpMainUntil([&] {
            return !mix().isBusy() && mix().statusLine().startsWith(QStringLiteral("Recalled"))
                && mainTrim() == trims[c.wins];
        })) << mix().statusLine().toStdString();
        dispatch::drainMain();
        EXPECT_FALSE(mix().isBusy()) << "nothing waits after the last one";
        EXPECT_EQ(mainTrim(), trims[c.wins]);
        EXPECT_TRUE(mix().statusLine().contains(names[qsizetype(c.wins)]))
            << mix().statusLine().toStdString();
    }
    QDir(ChainPresetStore().directory()).removeRecursively();
}

// An LV2 effect's own state in a shared preset: Turtle with a literal typed by an undeclared
// prefix made lilv read a null node and took the application down, the take under way with it,
// when a program change recalled it. Now the recall fails in words, the chain plays on and the
// take goes on whole.
TEST_F(MidiStudioRoadTest, AProgramChangeRecallingAnLv2StateLilvCannotReadFailsInWordsAndTheTakeGoesOn)
{
    if (!test::Lv2Installed::any())
        GTEST_SKIP() << "swh-lv2 and x42-plugins are not installed (scripts/setup.sh installs them)";
    const test::Lv2Installed plugins;
    QDir(ChainPresetStore().directory()).removeRecursively();
    mix().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix().presetNames().isEmpty(); }));
    mix().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    mix().addPlugin(test::Lv2Installed::descriptor(test::kX42EqStereo), MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    const auto main = mix().destination(MasterChainController::mainID);
    ASSERT_EQ(main->chain.slotList().size(), 1u) << mix().statusLine().toStdString();
    const auto unit = mix().loadedUnit(main->chain.slotList().front().id, MasterChainController::mainID);
    ASSERT_TRUE(unit);
    auto state = *unit->fullState();
    state.insert_or_assign("properties", au::PropertyValue(std::string("<urn:a> <urn:b> \"0\"^^x:int .\n")));
    const auto bytes = au::PropertyListSerialization::binaryData(au::PropertyValue(state));
    ASSERT_TRUE(bytes);
    ChainPresetStore().save(ChainPreset { ChainPreset::currentSchema, QStringLiteral("Shared"),
        { ChainPreset::SlotState { QString::fromUtf8(test::kX42EqStereo), QStringLiteral("x42-eq"),
            QStringLiteral("x42"), false,
            QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()))
                    .toBase64()),
            EffectFormat::lv2 } } });
    mix().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix().presetNames() == QStringList { "Shared" }; }));

    send(9, 60, 100); // engage
    ASSERT_TRUE(mix().isEngaged());
    CaptureController& capture = shell->model().capture();
    send(9, 62, 100); // record (the test tone)
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    world.advance(0.5);
    const auto chainBefore = mix().destination(MasterChainController::mainID)->chain;

    send(12, 0, 0); // program change 0: recall "Shared"
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix().isBusy(); }));
    EXPECT_TRUE(mix().statusLine().startsWith(QStringLiteral("Recall failed: ")));
    EXPECT_TRUE(mix().statusLine().endsWith(
        QStringLiteral("the plug-in's own state uses the undeclared prefix \u201Cx:\u201D")))
        << mix().statusLine().toStdString();
    EXPECT_EQ(mix().destination(MasterChainController::mainID)->chain, chainBefore);
    EXPECT_TRUE(capture.isRecording()) << "the take goes on";
    world.advance(0.5);
    send(9, 62, 100); // stop
    ASSERT_FALSE(capture.isRecording());
    ASSERT_TRUE(capture.lastRecording());
    EXPECT_FALSE(capture.lastRecording()->failure);
    const auto probed = test::probeAudioFile(capture.lastRecording()->url.toLocalFile());
    ASSERT_TRUE(probed);
    EXPECT_GT(probed->durationSeconds, 0.9) << "the whole take, before and after the recall";
    QDir(ChainPresetStore().directory()).removeRecursively();
}

TEST_F(MidiStudioRoadTest, TheFirstRecordToggleMakesTheMixControllerToo)
{
    // A fresh model, as if MIDI arrived before any window showed the mix.
    shell.reset();
    midi::emulation::reset();
    workspace::Workspace desktop;
    AppModel model(desktop);
    ASSERT_TRUE(model.midi().isListening());
    control = midi::emulation::findDestination("OLBRIX Control");
    ASSERT_FALSE(model.hasChain());
    const std::vector<std::byte> list
        = midi::EventListBuilder().add(0, { midi::midi1ChannelVoice(0, 9, 0, 62, 100) }).bytes();
    midi::emulation::sendToDestination(control, list);
    midi::emulation::drain();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return model.hasCapture(); }));
    EXPECT_TRUE(model.hasChain());
    EXPECT_TRUE(model.capture().isRecording());
    model.capture().stop();
}

} // namespace
} // namespace olbrix
