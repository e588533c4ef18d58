// Chain presets while other work goes on: a recall in flight, edits meanwhile, a hanging effect.
#include "core/FileFaults.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "support/InsertFixture.h"
#include "support/au/ControlledComponent.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace olbrix::test {
namespace {

using namespace std::chrono_literals;

// Starts each test with the preset "Slow" on disk and its two effects still loaded: Trim first,
// then a component whose answers the test itself delays, holds or releases. Recalling "Slow" has
// to build that component again, so a test can stop a recall halfway and look at the chain in the
// meantime.
class MixPresets : public InsertFixture {
protected:
    void SetUp() override
    {
        // A preset of two effects, the second one slow to build.
        load(trim);
        // This load is the first request the slow component receives, so a test that recalls the
        // preset knows the recall is under way when the count reaches 2.
        load(slowUnit);
        chain->savePreset("Slow");
        ASSERT_EQ(chain->statusLine(), "Saved chain 'Slow'.");
    }
    // Moves the virtual clock and then runs what that queued on the main thread, so the effects of
    // a timer that fired can be seen when this returns.
    void advance(double seconds)
    {
        world.advance(seconds);
        dispatch::drainMain();
    }

    const au::ComponentDescription slowDescription { au::kTypeEffect, au::fourCharCode("slow"),
        au::fourCharCode("Test"), 0, 0 };
    ControlledComponent slow { slowDescription, "Slow" };
    const AudioUnitDescriptor slowUnit = descriptorOf(slowDescription, QStringLiteral("Slow"));
    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
};

TEST_F(MixPresets, WhileARecallRunsLoadsAreRefusedEditsActOnTheOldChainAndItsWindowsGoWithIt)
{
    // Taken before the recall, because the edits and the window below address slots of the chain
    // that is about to be replaced.
    const auto old = slotIDs();
    // No virtual time passes until advance(1.0), so every edit in between falls inside the recall.
    slow.answerAfter(1s);
    chain->loadPreset("Slow");
    EXPECT_TRUE(chain->isBusy());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return slow.requestCount() == 2; }));

    chain->addPlugin(trim, "main");
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.");
    chain->loadPreset("Slow");
    // The refused recall leaves the line naming Trim, the plug-in refused just before it.
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.");
    // The target index counts positions before the slot is taken out: with two slots, 2 means
    // behind the last one, so slot 0 ends up second.
    chain->moveSlot(0, 2, "main");
    EXPECT_EQ(slotIDs(), (std::vector<QUuid> { old[1], old[0] })) << "edits act on the old chain meanwhile";
    chain->openEditor(old[0], "main");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(old[0]); }));

    advance(1.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Slow' — 2 insert(s).");
    // The recall makes new slots with new ids. The old ids lead to no loaded unit any more, so the
    // names and the editor below go through this fresh list.
    const auto recalled = chain->destination("main")->chain.slotList();
    ASSERT_EQ(recalled.size(), 2u);
    EXPECT_EQ(recalled[0].name, "Trim") << "the saved order, not the edited one";
    EXPECT_EQ(recalled[1].name, "Slow");
    EXPECT_TRUE(presenter.openPluginEditors.empty()) << "a window opened on the replaced chain closes";
    EXPECT_EQ(PluginWindowManager::shared().windowCount(), 0u);
    EXPECT_FALSE(chain->loadedUnit(old[0], "main"));

    // An editor opens on the new chain, which shows that closing the old windows did not block
    // later ones.
    chain->openEditor(recalled[1].id, "main");
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(recalled[1].id); }));
}

TEST_F(MixPresets, AnEffectThatNeverAnswersFailsTheRecallAfterFifteenSecondsAndReleasesWhatWasBuilt)
{
    // A copy of the whole chain, so the comparison after the failure covers its slots and their
    // order and not just the status line.
    const auto before = chain->destination("main")->chain;
    slow.hold();
    chain->loadPreset("Slow");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return slow.heldCount() == 1; }));
    // The two steps bracket the limit: at 14.9 s the recall still waits, and the last 0.1 s makes
    // it 15 s and fails it.
    advance(14.9);
    EXPECT_EQ(chain->statusLine(), "Recalling 'Slow'…");
    advance(0.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recall failed: Slow timed out instantiating");
    EXPECT_EQ(chain->destination("main")->chain, before);

    // The component answers only now, after the recall has given up. A late answer must not bring
    // the recall back, and nobody may keep the unit it delivers.
    ASSERT_TRUE(slow.answerHeld());
    // Read after the late answer, so the last entry is that unit. The entries do not keep units
    // alive, and expired() turns true once the last owner has let go; that may take some turns of
    // the main queue, hence the pump.
    const auto made = slow.unitsMade();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made.back().expired(); })) << "the late unit is dropped";
    // Ends the holding, so the same preset can be recalled and the timeout is seen to leave
    // nothing busy behind.
    slow.answerAtOnce();
    chain->loadPreset("Slow");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Slow' — 2 insert(s).");
}

TEST_F(MixPresets, ASaveThatCannotWriteKeepsTheNamesAndSaysWhy)
{
    const QString folder = ChainPresetStore().directory();
    // A folder with the file's name makes the save fail without any injected fault. The assertion
    // matters: if the folder could not be made, the save would simply succeed.
    ASSERT_TRUE(QDir(folder).mkdir("Blocked.json")) << "a folder where the preset's file would go";
    chain->savePreset("Blocked");
    EXPECT_EQ(chain->statusLine(), "Save failed: cannot write \u201cBlocked.json\u201d: not a regular file");
    EXPECT_EQ(chain->presetNames(), QStringList { "Slow" });
}

// The presets folder as users leave it: files renamed, copied, damaged, or written by an
// earlier version.
class PresetFolder : public InsertFixture {
protected:
    // Removes the folder and waits for the empty list, so presets left by an earlier test cannot
    // count in this one.
    void SetUp() override
    {
        QDir(ChainPresetStore().directory()).removeRecursively();
        chain->refreshPresetList();
        ASSERT_TRUE(listed({}));
    }
    // The injected fault is not part of the fixture object, so it is cleared here as well and
    // cannot reach the next test.
    ~PresetFolder() override
    {
        FileFaults::clear();
        QDir(ChainPresetStore().directory()).removeRecursively();
    }
    static QString path(const QString& fileName) { return QDir(ChainPresetStore().directory()).filePath(fileName); }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray bytes(const QString& fileName)
    {
        QFile file(path(fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Makes the folder first, since SetUp removed it. A failed assertion in here ends only this
    // helper, not the test that called it.
    static void write(const QString& fileName, const QByteArray& content)
    {
        QDir().mkpath(ChainPresetStore().directory());
        QFile file(path(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Waits for the folder's listing to arrive.
    bool listed(const QStringList& names)
    {
        // Compares the order too, so callers give the names as the list sorts them, for example
        // "Vocal-Bus" before "Vocal/Bus". It can also succeed on a list that was already right,
        // which does not prove that a new listing came.
        return dispatch::pumpMainUntil([&] { return chain->presetNames() == names; });
    }
    // The result says that the chain came to rest, not that the recall worked: recalling an
    // unknown name also returns true, so callers check the status line as well.
    bool recall(const QString& name)
    {
        chain->loadPreset(name);
        return settle();
    }
    // The slot must hold a loaded Trim, because the unit and its gain parameter are used without a
    // check.
    float trimGain(std::size_t slot = 0) const
    {
        const auto slotList = chain->destination("main")->chain.slotList();
        const auto unit = chain->loadedUnit(slotList.at(slot).id, "main");
        return unit->parameterTree().parameter(au::GainUnit::kGain)->value();
    }

    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
};

TEST_F(PresetFolder, ASaveThatCannotWriteEveryByteSaysSoAndTheOldPresetStaysByteForByteAndListed)
{
    const QUuid cut = load(trim);
    setParameter(cut, au::GainUnit::kGain, -39.0f);
    chain->savePreset("Mine");
    ASSERT_EQ(chain->statusLine(), "Saved chain 'Mine'.");
    ASSERT_TRUE(listed({ "Mine" }));
    const QByteArray old = bytes("Mine.json");
    // With the live gain at 0, a save that got through would write different bytes, and the -39 at
    // the end can come only from the old file.
    setParameter(cut, au::GainUnit::kGain, 0.0f);

    // The first row fails with ENOSPC. The second leaves that error at 0 and fails the flush with
    // EIO instead. Each status line ends in the system's words for its error.
    const struct {
        const char* what;
        FileFault fault;
        const char* status;
    } faults[] = {
        { "a full disk", { "Mine.json", 200, ENOSPC }, "Save failed: cannot write \u201cMine.json\u201d: No space left on device" },
        { "a failed flush to the disk", { "Mine.json", std::nullopt, 0, false, EIO },
            "Save failed: cannot write \u201cMine.json\u201d: Input/output error" },
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        FileFaults::set(f.fault);
        chain->savePreset("Mine");
        FileFaults::clear();
        EXPECT_EQ(chain->statusLine(), f.status);
        EXPECT_EQ(bytes("Mine.json"), old);
        // The list already reads "Mine", so listed() could be content with the state before the
        // save. Draining first lets a listing queued by the failed save arrive and count.
        dispatch::drainMain();
        EXPECT_TRUE(listed({ "Mine" }));
    }
    // Hidden files are included, so a temporary file left behind by a failed save would show up
    // here.
    EXPECT_EQ(QDir(ChainPresetStore().directory()).entryList(QDir::Files | QDir::Hidden), QStringList { "Mine.json" });
    ASSERT_TRUE(recall("Mine"));
    EXPECT_EQ(chain->statusLine(), "Recalled 'Mine' — 1 insert(s).");
    EXPECT_EQ(trimGain(), -39.0f);
}

TEST_F(PresetFolder, NamesThatDifferOnlyInASlashAndADashAreTwoPresets)
{
    load(trim);
    chain->savePreset("Vocal/Bus");
    // Empties the chain between the saves, so the two presets can be told apart by their insert
    // count: 1 for the slash, 0 for the dash.
    chain->removeSlot(slotIDs().at(0), "main");
    chain->savePreset("Vocal-Bus");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Vocal-Bus'.");
    ASSERT_TRUE(listed({ "Vocal-Bus", "Vocal/Bus" }));
    ASSERT_TRUE(recall("Vocal/Bus"));
    EXPECT_EQ(chain->statusLine(), "Recalled 'Vocal/Bus' — 1 insert(s).");
    ASSERT_TRUE(recall("Vocal-Bus"));
    EXPECT_EQ(chain->statusLine(), "Recalled 'Vocal-Bus' — 0 insert(s).");
}

TEST_F(PresetFolder, APresetIsRecalledByTheNameInsideItsFileAndAnotherNameCannotTakeThatFile)
{
    const QUuid cut = load(trim);
    setParameter(cut, au::GainUnit::kGain, -12.0f);
    chain->savePreset("Drums");
    // From here the file name and the name stored inside differ, and the list and the recall must
    // go by the stored one.
    ASSERT_TRUE(QFile::rename(path("Drums.json"), path("Drums copy.json")));
    // What an earlier version wrote for "Vocal/Bus": the slash as a dash.
    write("Vocal-Bus.json", ChainPreset { 1, "Vocal/Bus", {} }.encoded());
    // The files were changed without the controller, so it has to be told to read the folder
    // again.
    chain->refreshPresetList();
    ASSERT_TRUE(listed({ "Drums", "Vocal/Bus" }));

    // Moves the live gain away from the saved value, so -12 afterwards can come only from the
    // renamed file.
    setParameter(cut, au::GainUnit::kGain, 0.0f);
    ASSERT_TRUE(recall("Drums"));
    EXPECT_EQ(chain->statusLine(), "Recalled 'Drums' — 1 insert(s).");
    EXPECT_EQ(trimGain(), -12.0f);
    ASSERT_TRUE(recall("Vocal/Bus"));
    EXPECT_EQ(chain->statusLine(), "Recalled 'Vocal/Bus' — 0 insert(s).");

    const QByteArray held = bytes("Vocal-Bus.json");
    // The name "Vocal-Bus" leads to Vocal-Bus.json, which holds "Vocal/Bus". The save is refused
    // and the bytes stay as they were, since writing would destroy a preset of another name.
    chain->savePreset("Vocal-Bus");
    EXPECT_EQ(chain->statusLine(), "Save failed: \u201cVocal-Bus.json\u201d already holds the preset 'Vocal/Bus'");
    EXPECT_EQ(bytes("Vocal-Bus.json"), held);
    // Saving "Vocal/Bus" again replaces its own file; the list does not grow.
    load(trim);
    chain->savePreset("Vocal/Bus");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Vocal/Bus'.");
    dispatch::drainMain();
    ASSERT_TRUE(listed({ "Drums", "Vocal/Bus" }));
    // The file was written with no slots and now decodes to one, so the save went into this file
    // and not into a second one.
    EXPECT_EQ(ChainPreset::decoded(bytes("Vocal-Bus.json")).slotList.size(), 1u);
}

TEST_F(PresetFolder, APresetThisVersionCannotReadIsListedAsUnreadableAndItsRecallSaysWhyInWords)
{
    // This one is complete JSON with a higher format number than the 1 used above, while the next
    // breaks off inside a key. The two reach the unreadable list for different reasons.
    write("Future.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    write("Torn.json", R"({"name": "Torn", "schemaVer)");
    chain->refreshPresetList();
    // Waits on the unreadable entries, because the list of names is empty before and after and
    // could not show that the listing has arrived.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain->unreadablePresets().size() == 2; }));
    EXPECT_EQ(chain->unreadablePresets()[0],
        (ChainPresetStore::Unreadable { "Future.json", "the preset was saved by a newer version of OLBRIX (format 2)" }));
    EXPECT_EQ(chain->unreadablePresets()[1].fileName, "Torn.json");
    EXPECT_TRUE(chain->presetNames().isEmpty());

    // An unreadable preset can still be asked for by name and then fails with its own reason,
    // unlike "Nobody", for which no file exists.
    ASSERT_TRUE(recall("Future"));
    EXPECT_EQ(chain->statusLine(), "Recall failed: the preset was saved by a newer version of OLBRIX (format 2)");
    ASSERT_TRUE(recall("Nobody"));
    EXPECT_EQ(chain->statusLine(), "Recall failed: no stored preset is named 'Nobody'");
}

} // namespace
} // namespace olbrix::test
