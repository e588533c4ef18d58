/*
 * Tests the life of plug-in editor windows from request to close. Opening a slot asks the unit for
 * its editor, and the answer comes back later through the main queue, where the manager shows a
 * window through the presenter. RecordingPresenter notes what was shown, raised and closed, and
 * the tests compare those notes with the manager's own registry. Between an open and its
 * expectations a test must pump the main queue, or the answer is never seen.
 */
#include "app/plugins/PluginWindowManager.h"

#include "platform/au/BuiltInEffects.h"
#include "platform/dispatch/MainPump.h"
#include "support/BuiltInEffects.h"
#include "support/RecordingPresenter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix {
namespace {

class PluginWindowManagerTest : public testing::Test {
protected:
    // The editor's answer has arrived (or was dropped) once no request is outstanding.
    bool answered(const QUuid& slot)
    {
        return dispatch::pumpMainUntil([&] { return !windows.isRequestPending(slot); });
    }

    // Built-in effects answer editor requests on one host queue, in order, and the answers go on
    // to the main queue: once a later request's answer has come through, every earlier one has.
    static bool earlierAnswersDelivered()
    {
        const auto probe = test::loadBuiltInEffect(au::kSubtypeTrim);
        if (!probe)
            return false;
        // Shared with the callbacks because an answer may still arrive after the wait below has
        // given up and this function has returned.
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        probe->requestViewController([arrived](const std::shared_ptr<const au::ViewFactory>&) {
            // The extra hop puts the flag behind the answers that were already posted to the main
            // queue.
            dispatch::Queue::main().async([arrived] { *arrived = true; });
        });
        return dispatch::pumpMainUntil([&] { return arrived->load(); });
    }

    // Declared before the manager, so it is built first and destroyed last.
    test::RecordingPresenter presenter;
    PluginWindowManager windows;
    const QUuid slot = QUuid::createUuid();
};

TEST_F(PluginWindowManagerTest, OpensOneWindowWithTheUnitsOwnEditorOrTheGenericOne)
{
    struct Case {
        au::FourCharCode subtype;
        int editorWidth; // 0: the generic editor
        int editorHeight;
    };
    for (const Case& c : { Case { au::kSubtypeTrim, 0, 0 }, Case { au::kSubtypeLimiter, 260, 240 },
             Case { au::kSubtypeCompressor, 600, 400 } }) {
        const auto unit = test::loadBuiltInEffect(c.subtype);
        ASSERT_TRUE(unit);
        // A fresh slot for each case leaves the earlier windows open, which gives the count of
        // three at the end.
        const QUuid id = QUuid::createUuid();
        windows.open(id, unit, QStringLiteral("Effect — Maker"));
        // Holds because the main queue has not been pumped since open(), so no answer can have
        // been handled yet.
        EXPECT_TRUE(windows.isRequestPending(id));
        EXPECT_FALSE(windows.hasWindow(id)) << "shown only once the editor arrives";
        ASSERT_TRUE(answered(id));
        ASSERT_TRUE(windows.hasWindow(id));
        const auto& shown = presenter.openPluginEditors.at(id);
        EXPECT_EQ(shown.unit, unit);
        EXPECT_EQ(shown.title, "Effect — Maker");
        if (c.editorWidth == 0) {
            EXPECT_FALSE(shown.editor);
        } else {
            ASSERT_TRUE(shown.editor);
            EXPECT_EQ(shown.editor->preferredWidth(), c.editorWidth);
            EXPECT_EQ(shown.editor->preferredHeight(), c.editorHeight);
        }
    }
    EXPECT_EQ(windows.windowCount(), 3u);
}

TEST_F(PluginWindowManagerTest, ASecondOpenRaisesTheWindowAndAnOpenWhileRequestingAddsNothing)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeTrim);
    windows.open(slot, unit, "Trim");
    windows.open(slot, unit, "Trim");
    ASSERT_TRUE(answered(slot));
    // Gives an answer to a wrongly repeated request the chance to show a second window before the
    // count is read.
    dispatch::drainMain();
    EXPECT_EQ(presenter.pluginEditorsShown, 1);
    EXPECT_TRUE(presenter.raisedPluginEditors.isEmpty());

    // With the window present, open() raises it at once and asks the unit for nothing, so no
    // pumping is needed here.
    windows.open(slot, unit, "Trim");
    EXPECT_FALSE(windows.isRequestPending(slot));
    EXPECT_EQ(presenter.raisedPluginEditors, QList<QUuid> { slot });
    EXPECT_EQ(presenter.pluginEditorsShown, 1);
}

TEST_F(PluginWindowManagerTest, AWindowClosedByTheUserLeavesTheRegistryAndOpensAfreshNextTime)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeTrim);
    windows.open(slot, unit, "Trim");
    ASSERT_TRUE(answered(slot));
    // Closes from the presenter's side, not through the manager, so the manager has to learn of it
    // and forget the slot.
    ASSERT_TRUE(presenter.userClosesPluginEditor(slot));
    EXPECT_FALSE(windows.hasWindow(slot));

    windows.open(slot, unit, "Trim");
    EXPECT_TRUE(windows.isRequestPending(slot)) << "the editor is asked for again";
    ASSERT_TRUE(answered(slot));
    EXPECT_EQ(presenter.pluginEditorsShown, 2);
    EXPECT_TRUE(windows.hasWindow(slot));
}

TEST_F(PluginWindowManagerTest, AnAnswerAfterCloseOrCloseAllOrTheUnitsReleaseShowsNothing)
{
    enum class Then { close, closeAll, releaseUnit };
    // In all three cases the limiter's editor has been asked for, and the main queue is not pumped
    // before the request loses its purpose.
    for (const Then then : { Then::close, Then::closeAll, Then::releaseUnit }) {
        auto unit = test::loadBuiltInEffect(au::kSubtypeLimiter);
        const QUuid id = QUuid::createUuid();
        windows.open(id, unit, "Limiter");
        if (then == Then::close)
            windows.close(id);
        else if (then == Then::closeAll)
            windows.closeAll();
        else
            unit.reset();
        // Waiting for the request to stop being pending would not do: it may already have been
        // dropped while its answer is still on the way. The probe's later answer shows that the
        // limiter's has passed.
        ASSERT_TRUE(earlierAnswersDelivered());
        EXPECT_FALSE(windows.hasWindow(id));
        EXPECT_FALSE(windows.isRequestPending(id));
        // The presenter is shared by the three rounds, so zero here also covers the rounds before.
        EXPECT_EQ(presenter.pluginEditorsShown, 0);
    }
}

TEST_F(PluginWindowManagerTest, CloseAndCloseAllCloseWhatIsOpenAndNothingElse)
{
    const auto unit = test::loadBuiltInEffect(au::kSubtypeTrim);
    // Closing an unknown slot, or everything when nothing is open, must not reach the presenter.
    windows.close(slot);
    windows.closeAll();
    EXPECT_TRUE(presenter.closedPluginEditors.isEmpty());

    const QUuid other = QUuid::createUuid();
    windows.open(slot, unit, "A");
    windows.open(other, unit, "B");
    ASSERT_TRUE(answered(slot) && answered(other));
    windows.close(slot);
    EXPECT_EQ(presenter.closedPluginEditors, QList<QUuid> { slot });
    EXPECT_EQ(windows.windowSlots(), std::vector<QUuid> { other });

    windows.closeAll();
    EXPECT_EQ(windows.windowCount(), 0u);
    // The record keeps growing: closeAll() adds the remaining slot and does not close the first
    // one a second time.
    EXPECT_EQ(presenter.closedPluginEditors, (QList<QUuid> { slot, other }));
    EXPECT_TRUE(presenter.openPluginEditors.empty());
}

} // namespace
} // namespace olbrix
