// Chain presets while other work goes on: a recall in flight, edits meanwhile, a hanging effect.
#include "platform/au/BuiltInEffects.h"
#include "support/InsertFixture.h"
#include "support/au/ControlledComponent.h"

#include <QDir>

namespace olbrix::test {
namespace {

using namespace std::chrono_literals;

class MixPresets : public InsertFixture {
protected:
    void SetUp() override
    {
        // A preset of two effects, the second one slow to build.
        load(trim);
        load(slowUnit);
        chain->savePreset("Slow");
        ASSERT_EQ(chain->statusLine(), "Saved chain 'Slow'.");
    }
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
    const auto old = slotIDs();
    slow.answerAfter(1s);
    chain->loadPreset("Slow");
    EXPECT_TRUE(chain->isBusy());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return slow.requestCount() == 2; }));

    chain->addPlugin(trim, "main");
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.");
    chain->loadPreset("Slow");
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.");
    chain->moveSlot(0, 2, "main");
    EXPECT_EQ(slotIDs(), (std::vector<QUuid> { old[1], old[0] })) << "edits act on the old chain meanwhile";
    chain->openEditor(old[0], "main");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(old[0]); }));

    advance(1.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Slow' — 2 insert(s).");
    const auto recalled = chain->destination("main")->chain.slotList();
    ASSERT_EQ(recalled.size(), 2u);
    EXPECT_EQ(recalled[0].name, "Trim") << "the saved order, not the edited one";
    EXPECT_EQ(recalled[1].name, "Slow");
    EXPECT_TRUE(presenter.openPluginEditors.empty()) << "a window opened on the replaced chain closes";
    EXPECT_EQ(PluginWindowManager::shared().windowCount(), 0u);
    EXPECT_FALSE(chain->loadedUnit(old[0], "main"));

    chain->openEditor(recalled[1].id, "main");
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(recalled[1].id); }));
}

TEST_F(MixPresets, AnEffectThatNeverAnswersFailsTheRecallAfterFifteenSecondsAndReleasesWhatWasBuilt)
{
    const auto before = chain->destination("main")->chain;
    slow.hold();
    chain->loadPreset("Slow");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return slow.heldCount() == 1; }));
    advance(14.9);
    EXPECT_EQ(chain->statusLine(), "Recalling 'Slow'…");
    advance(0.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recall failed: Slow timed out instantiating");
    EXPECT_EQ(chain->destination("main")->chain, before);

    ASSERT_TRUE(slow.answerHeld());
    const auto made = slow.unitsMade();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made.back().expired(); })) << "the late unit is dropped";
    slow.answerAtOnce();
    chain->loadPreset("Slow");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Slow' — 2 insert(s).");
}

TEST_F(MixPresets, ASaveThatCannotWriteKeepsTheNamesAndSaysWhy)
{
    const QString folder = ChainPresetStore().directory();
    ASSERT_TRUE(QDir(folder).mkdir("Blocked.json")) << "a folder where the preset's file would go";
    chain->savePreset("Blocked");
    EXPECT_TRUE(chain->statusLine().startsWith("Save failed: ")) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->presetNames(), QStringList { "Slow" });
}

} // namespace
} // namespace olbrix::test
