// Inserts and chain presets heard where a listener hears them: app A's 1 kHz tone at -12 dBFS
// through Main to the speakers, in virtual time.
#include "audio/ChainPresetStore.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/au/effects/LimiterUnit.h"
#include "platform/au/effects/ParametricEQUnit.h"
#include "support/InsertFixture.h"
#include "support/SignalAnalysis.h"
#include "support/au/ControlledComponent.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace olbrix::test {
namespace {

// Drives the built-in effects through the chain controller and judges the result at the emulated
// speakers, mostly as a decibel ratio between two moments of the same test. The usual path is to
// engage, load and tune inserts, save a preset, change the chain, then recall and measure again.
// Loads and recalls need settle() before their outcome is read, and sound needs run() before it is
// measured. Several tests write preset files directly into the store's directory, to recall
// content the controller would not have saved itself. Failed recalls are checked twice: the chain
// must equal its earlier copy and the level must not move.
class MixInsertsHeard : public InsertFixture {
protected:
    // Over the last quarter second, so an edit half a second ago is out of the window.
    double heardA() const { return world.toneAt(world.speakers, MixWorld::kFrequencyA, 0.25); }
    double heardB() const { return world.toneAt(world.speakers, MixWorld::kFrequencyB, 0.25); }
    // The highest sample rather than the amplitude at one frequency, because a limiter's ceiling
    // bounds the samples. Anything else playing at the speakers would count too.
    double peakHeard() const
    {
        const auto samples = world.heard(world.speakers, 0.25);
        return peak(samples);
    }
    // Adds the applications before engaging and runs half a second, so the caller can take a dry
    // level straight away. B is added only on request, as a second tone away from the bell's
    // centre.
    void engageWith(bool b = false)
    {
        addA();
        if (b)
            addB();
        chain->engage();
        ASSERT_TRUE(chain->isEngaged());
        run(0.5);
    }

    // Main holds a parametric EQ as a 1 kHz bell (+9 dB, Q 4) and a bypassed -20 dB trim.
    std::pair<QUuid, QUuid> tuneBellAndTrim()
    {
        const QUuid bell = load(eq);
        setParameter(bell, au::ParametricEQUnit::kFrequency, 1000.0f);
        setParameter(bell, au::ParametricEQUnit::kGain, 9.0f);
        setParameter(bell, au::ParametricEQUnit::kQ, 4.0f);
        const QUuid cut = load(trim);
        setParameter(cut, au::GainUnit::kGain, -20.0f);
        // Bypassed, the trim should leave no trace in the level, yet it gives the preset a bypass
        // flag to bring back: if the flag were lost, A would drop by 20 dB.
        chain->toggleBypass(cut, "main");
        return { bell, cut };
    }
    // The bell elsewhere, the trim in the path: A is heard more than 3 dB off `tunedA`.
    void detune(const std::pair<QUuid, QUuid>& tuned, double tunedA)
    {
        // Both edits push A down: the bell's +9 dB no longer sits on 1 kHz, and the trim takes off
        // 20 dB. The check proves that a later match with tunedA comes from the recall.
        setParameter(tuned.first, au::ParametricEQUnit::kFrequency, 440.0f);
        chain->toggleBypass(tuned.second, "main");
        run(0.5);
        EXPECT_GT(std::abs(decibels(heardA() / tunedA)), 3.0);
    }
    // Lets the recall of `name` finish and hears A and B as they were tuned; the slots recalled.
    std::vector<InsertSlot> recalledAsTuned(const QString& name, double tunedA, double tunedB)
    {
        // The checks here are EXPECTs because a function that returns a value cannot use ASSERT;
        // the tests assert the number of slots before they index the result.
        EXPECT_TRUE(settle());
        EXPECT_EQ(chain->statusLine(), "Recalled '" + name + "' — 2 insert(s).");
        run(0.5);
        EXPECT_NEAR(decibels(heardA() / tunedA), 0.0, 0.1);
        // B lies away from the bell's centre, so its level would also reveal a bell recalled with
        // the wrong frequency or width.
        EXPECT_NEAR(decibels(heardB() / tunedB), 0.0, 0.1);
        return chain->destination("main")->chain.slotList();
    }
    // A preset file of tests/e2e/app/data/.
    static QByteArray storedFixture(const QString& name)
    {
        QFile fixture(QStringLiteral(OLBRIX_E2E_APP_DATA "/") + name + ".json");
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
        return fixture.readAll();
    }
    // Creates the directory when needed, since a test may store a file before the controller has
    // saved any preset. The name goes into the path as it is, so it must be usable as a file name.
    static QString storedPath(const QString& name)
    {
        const QString directory = ChainPresetStore().directory();
        QDir().mkpath(directory);
        return directory + "/" + name + ".json";
    }
    // Puts `bytes` where the mix keeps its presets, under `name`.
    static void store(const QString& name, const QByteArray& bytes)
    {
        // The file is flushed and closed when it goes out of scope, so the bytes are on disk
        // before the caller starts a recall.
        QFile file(storedPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
    const AudioUnitDescriptor limiter = installed(au::kSubtypeLimiter);
    const AudioUnitDescriptor eq = installed(au::kSubtypeParametricEQ);
};

TEST_F(MixInsertsHeard, ATrimLoadedWhileEngagedIsHeardAtOnceAndBypassAndRemoveUndoIt)
{
    engageWith();
    const double dry = heardA();
    ASSERT_NEAR(dry, MixWorld::kToneLevel, 0.015);

    chain->addPlugin(trim, "main");
    // The progress text is read before settle(), while the load is still pending.
    EXPECT_EQ(chain->statusLine(), "Loading Trim…");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Added Trim to Main.");
    const QUuid slot = slotIDs().at(0);
    setParameter(slot, au::GainUnit::kGain, -6.0f);
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), -6.0, 0.1);

    chain->toggleBypass(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), 0.0, 0.1);
    chain->toggleBypass(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), -6.0, 0.1);

    chain->openEditor(slot, "main");
    // The editor must be open before the slot is removed, or the last check of this test would
    // pass without proving anything.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(slot); }));
    chain->removeSlot(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), 0.0, 0.1);
    EXPECT_FALSE(presenter.openPluginEditors.contains(slot)) << "its editor went with it";
}

TEST_F(MixInsertsHeard, MovingALimiterPastABoostChangesThePeakAsTheOrderPredicts)
{
    // B is tapped (so silenced at the speakers) but routed nowhere: the peak is A's alone.
    addB();
    // Done before engaging, so B never reaches Main and cannot add to the peak measured below.
    chain->toggleRoute(appB(), "main");
    engageWith();
    const QUuid limit = load(limiter);
    setParameter(limit, au::LimiterUnit::kCeiling, -6.0f);
    const QUuid boost = load(trim);
    setParameter(boost, au::GainUnit::kGain, 12.0f);
    run(0.5);
    // Limiter first: the -12 dBFS tone passes under its ceiling, then the trim lifts it to 0 dBFS.
    EXPECT_NEAR(decibels(peakHeard()), 0.0, 0.2) << peakHeard();

    // The target index counts positions before the move: with two slots, 2 means behind the last
    // one, which gives boost, then limiter.
    chain->moveSlot(0, 2, "main");
    ASSERT_EQ(slotIDs(), (std::vector<QUuid> { boost, limit }));
    run(0.5);
    // Boost first: the limiter holds the lifted tone at its ceiling.
    EXPECT_LE(peakHeard(), std::pow(10.0, -6.0 / 20.0) + 1e-4);
    // The upper bound alone would also accept silence; this one requires the limited tone to stay
    // within half a decibel of the -6 dB ceiling.
    EXPECT_GT(decibels(peakHeard()), -6.5);
}

TEST_F(MixInsertsHeard, ARecalledPresetBringsBackEveryEffectsStateAndBypass)
{
    engageWith(true);
    const double dryA = heardA();
    const auto tuned = tuneBellAndTrim();
    const QUuid bell = tuned.first;
    const QUuid cut = tuned.second;
    run(0.5);
    const double tunedA = heardA(), tunedB = heardB();
    // The bell adds about 9 dB at A's frequency. With the trim active the result would be near -11
    // dB, so this also shows that the bypass works before it is saved.
    ASSERT_GT(decibels(tunedA / dryA), 8.0);

    chain->savePreset("P");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'P'.");
    EXPECT_EQ(chain->presetNames(), QStringList { "P" });
    // Saved again while the chain is still unchanged, so the preset recalled later holds the tuned
    // state either way.
    chain->savePreset("P");
    EXPECT_EQ(chain->presetNames(), QStringList { "P" }) << "saving again replaces";

    detune(tuned, tunedA);

    chain->openEditor(bell, "main");
    // Opened so that the recall has an editor to close; without it the check for an empty set
    // would prove nothing.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(bell); }));
    chain->loadPreset("P");
    EXPECT_EQ(chain->statusLine(), "Recalling 'P'…");
    EXPECT_TRUE(presenter.openPluginEditors.empty()) << "a recall closes every editor first";
    const auto recalled = recalledAsTuned("P", tunedA, tunedB);
    ASSERT_EQ(recalled.size(), 2u);
    EXPECT_EQ(recalled[0].name, eq.name);
    EXPECT_FALSE(recalled[0].isBypassed);
    EXPECT_TRUE(recalled[1].isBypassed);
    // The flag on the slot is only the chain's record; the loaded unit must be told as well, since
    // it does the processing.
    EXPECT_TRUE(chain->loadedUnit(recalled[1].id, "main")->shouldBypassEffect());
    // A recall builds new units under new slot IDs instead of reusing the old ones, so an ID kept
    // from before the recall no longer finds a unit.
    for (const auto& slot : recalled) {
        EXPECT_NE(slot.id, bell);
        EXPECT_NE(slot.id, cut);
    }
    EXPECT_FALSE(chain->loadedUnit(bell, "main"));
}

// A preset file written before effects had a format, kept as the preset store wrote it: it recalls
// the sound it was saved with, and the recalled chain saves to the very same bytes.
TEST_F(MixInsertsHeard, APresetWrittenBeforeEffectsHadAFormatRecallsTheSameSound)
{
    engageWith(true);
    const auto tuned = tuneBellAndTrim();
    run(0.5);
    const double tunedA = heardA(), tunedB = heardB();
    detune(tuned, tunedA);

    const QByteArray written = storedFixture("Bell and trim");
    // Guards the fixture: if the file were ever saved again with a format in it, the test would no
    // longer cover the old layout.
    ASSERT_FALSE(written.contains("componentFormat"));
    store("Bell and trim", written);
    chain->loadPreset("Bell and trim");
    const auto recalled = recalledAsTuned("Bell and trim", tunedA, tunedB);
    ASSERT_EQ(recalled.size(), 2u);
    for (const auto& slot : recalled)
        EXPECT_EQ(slot.componentFormat, EffectFormat::builtin);

    // The stored copy goes first, so the bytes read below can only come from savePreset().
    QFile::remove(storedPath("Bell and trim"));
    chain->savePreset("Bell and trim");
    QFile saved(storedPath("Bell and trim"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), written);
}

// A preset naming a format (or an effect in it) that is not installed fails to recall as one
// naming an uninstalled built-in effect does, and changes neither chain nor sound.
TEST_F(MixInsertsHeard, APresetNamingAFormatThatIsNotInstalledFailsToRecall)
{
    engageWith();
    const QUuid cut = load(trim);
    setParameter(cut, au::GainUnit::kGain, -6.0f);
    run(0.5);
    const double before = heardA();
    const auto chainBefore = chain->destination("main")->chain;
    // A preset is recalled by the name it holds, so the copy holds the name of its file.
    const QByteArray builtIn = storedFixture("Bell and trim")
                                   .replace("\"name\" : \"Bell and trim\"", "\"name\" : \"Elsewhere\"");
    // Only the bypassed slot, the trim, is given a foreign format; the bell before it can still be
    // built. The recall must therefore drop a chain that is partly buildable.
    const QByteArray elsewhere[] = {
        QByteArray(builtIn).replace(
            "\"isBypassed\" : true,", "\"isBypassed\" : true, \"componentFormat\" : \"lv2\","),
        QByteArray(builtIn).replace(
            "\"isBypassed\" : true,", "\"isBypassed\" : true, \"componentFormat\" : \"vst\","),
    };
    for (const QByteArray& bytes : elsewhere) {
        // replace() returns the text unchanged when its pattern is not found, so this confirms
        // that the format really went in.
        ASSERT_TRUE(bytes.contains("componentFormat"));
        store("Elsewhere", bytes);
        chain->loadPreset("Elsewhere");
        ASSERT_TRUE(settle());
        EXPECT_EQ(chain->statusLine(),
            "Recall failed: instantiation failed: No installed component matches the description.");
        EXPECT_EQ(chain->destination("main")->chain, chainBefore);
        run(0.5);
        EXPECT_NEAR(decibels(heardA() / before), 0.0, 0.05);
    }
}

TEST_F(MixInsertsHeard, ARecallThatCannotBuildEveryEffectChangesNeitherChainNorSound)
{
    const au::ComponentDescription goneDescription { au::kTypeEffect, au::fourCharCode("gone"),
        au::fourCharCode("Test"), 0, 0 };
    engageWith();
    const QUuid cut = load(trim);
    setParameter(cut, au::GainUnit::kGain, -6.0f);
    {
        // The component is installed only within this block. The preset is saved while it exists,
        // and its slot is removed before it goes away, so the playing chain does not depend on it.
        ControlledComponent gone(goneDescription, "Gone");
        load(descriptorOf(goneDescription, "Gone"));
        ASSERT_EQ(slotIDs().size(), 2u);
        chain->savePreset("Q");
        chain->removeSlot(slotIDs().at(1), "main");
    } // uninstalled
    // Makes the playing chain differ from the preset: -6 dB and +3 dB give -3 dB, while the
    // preset's trim alone would give -6 dB. A recall applied in part would miss the 0.05 dB
    // tolerance.
    const QUuid boost = load(trim);
    setParameter(boost, au::GainUnit::kGain, 3.0f);
    run(0.5);
    const double before = heardA();
    const auto chainBefore = chain->destination("main")->chain;
    chain->openEditor(cut, "main");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(cut); }));

    chain->loadPreset("Q");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(chain->statusLine().startsWith("Recall failed: instantiation failed: "))
        << chain->statusLine().toStdString();
    EXPECT_EQ(chain->destination("main")->chain, chainBefore);
    // Editors are closed even when the recall then fails, although the chain itself stays as it
    // was.
    EXPECT_TRUE(presenter.openPluginEditors.empty());
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / before), 0.0, 0.05);

    // A name with no preset behind it must take the same path: a failure message and an untouched
    // chain.
    chain->loadPreset("Nobody saved this");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(chain->statusLine().startsWith("Recall failed: ")) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->destination("main")->chain, chainBefore);
}

// Rewrites one slot's saved state in a stored preset, as a shared or damaged file would hold it.
void replaceSavedState(const QString& presetName, int slot, const QString& state)
{
    QFile file(QDir(ChainPresetStore().directory()).filePath(ChainPresetStore::fileName(presetName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject preset = QJsonDocument::fromJson(file.readAll()).object();
    // Closed here because the same object is opened again below for writing.
    file.close();
    // Qt's JSON conversions return copies, so the changed slot has to be put back into the array
    // and the array back into the preset before anything is written.
    QJsonArray slotArray = preset["slots"].toArray();
    QJsonObject saved = slotArray[slot].toObject();
    saved["fullStateBase64"] = state;
    slotArray[slot] = saved;
    preset["slots"] = slotArray;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(preset).toJson());
}

// Gives the binary property list as Base64 text, the form that replaceSavedState() puts into a
// preset. The value must be one that can be serialized, as the result is dereferenced at once.
QString base64(const au::PropertyValue& value)
{
    const auto bytes = *au::PropertyListSerialization::binaryData(value);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toBase64());
}

TEST_F(MixInsertsHeard, ASavedStateThatCannotComeBackFailsTheRecallNamingTheEffectAndTheSoundStays)
{
    engageWith();
    const double dry = heardA();
    const QUuid quiet = load(trim);
    setParameter(quiet, au::GainUnit::kGain, -39.0f);
    load(eq);
    chain->savePreset("Mine");
    ASSERT_EQ(chain->statusLine(), "Saved chain 'Mine'.");
    // Captured while the trim stands at -39 dB, so it matches what the preset holds and can be put
    // back at the end.
    const QString intact = *AudioUnitHost::fullStateBase64(*chain->loadedUnit(quiet, "main"));
    const auto trimState = *chain->loadedUnit(quiet, "main")->fullState();
    const auto eqState = *chain->loadedUnit(slotIDs().at(1), "main")->fullState();

    // What plays meanwhile: the trim at -6 dB alone.
    chain->removeSlot(slotIDs().at(1), "main");
    // Moves the playing trim away from its saved value, so that a recall that wrongly succeeded
    // would be 33 dB off.
    setParameter(quiet, au::GainUnit::kGain, -6.0f);
    run(0.5);
    const double before = heardA();
    ASSERT_NEAR(decibels(before / dry), -6.0, 0.1);
    const auto chainBefore = chain->destination("main")->chain;

    // Only the parameters entry is replaced and the rest of the trim's state stays, so the recall
    // gets as far as the gain and refuses it for its type.
    auto gainAsText = trimState;
    gainAsText.insert_or_assign(
        "parameters", au::PropertyValue(au::PropertyDictionary { { "gain", au::PropertyValue("-39") } }));
    const QString prefix = QStringLiteral("Recall failed: Trim could not restore its saved state: ");
    // The four states go into slot 0, the trim, while the EQ in slot 1 stays intact. That is why
    // the expected messages share one prefix naming Trim and differ only in the reason.
    const struct {
        const char* what;
        QString state;
        QString reason;
    } cases[] = {
        // 53 bytes that once aborted the application at this very recall.
        { "a key holding U+0000",
            QStringLiteral("YnBsaXN0MDDRAQJiAOkAABABCAsQAAAAAAAAAQEAAAAAAAAAAwAAAAAAAAAAAAAAAAAAABI="),
            "a text in the property list holds a NUL character (a key holds U+0000)" },
        { "the EQ's state", base64(eqState), "the state belongs to another effect" },
        { "the gain as text", base64(gainAsText), "the parameter \u201cgain\u201d is not a number" },
        { "a line break", intact.left(8) + "\n" + intact.mid(8), "the saved state is not valid Base64" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites what the previous case left in the file, so the cases do not build on each
        // other.
        replaceSavedState("Mine", 0, c.state);
        chain->loadPreset("Mine");
        ASSERT_TRUE(settle());
        EXPECT_EQ(chain->statusLine().toStdString(), (prefix + c.reason).toStdString());
        EXPECT_EQ(chain->destination("main")->chain, chainBefore);
        run(0.5);
        EXPECT_NEAR(decibels(heardA() / before), 0.0, 0.05);
    }

    // With the original state back, the same file recalls. This shows that the failures came from
    // the replaced states and not from rewriting the JSON.
    replaceSavedState("Mine", 0, intact);
    chain->loadPreset("Mine");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Mine' — 2 insert(s).");
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), -39.0, 0.2) << "the saved -39 dB, not the default 0 dB";
}

TEST_F(MixInsertsHeard, AnEmptyPresetEmptiesMain)
{
    // Saved before any insert is loaded, which makes it a valid preset with no slots rather than a
    // missing one.
    chain->savePreset("Empty");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Empty'.");
    engageWith();
    const double dry = heardA();
    const QUuid cut = load(trim);
    setParameter(cut, au::GainUnit::kGain, -12.0f);
    run(0.5);
    // Confirms that the trim is heard, so the return to the dry level can be credited to the
    // recall.
    ASSERT_LT(decibels(heardA() / dry), -11.0);
    chain->loadPreset("Empty");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Empty' — 0 insert(s).");
    EXPECT_TRUE(slotIDs().empty());
    run(0.5);
    EXPECT_NEAR(decibels(heardA() / dry), 0.0, 0.1);
}

} // namespace
} // namespace olbrix::test
