/*
 * Checks what callers get from presenter() in two states: with nothing installed, where requests
 * are still answered, and with the recording fake, which other tests rely on. The fake installs
 * itself when constructed and gives way when destroyed, so the tests talk to presenter() and then
 * read the fake's records.
 */
#include "app/Presenter.h"

#include "support/RecordingPresenter.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(PresenterTest, WithoutAnInstalledPresenterNothingIsShownAndChoosersCancel)
{
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/tmp")), std::nullopt);
    EXPECT_EQ(presenter().choosePhoto(), std::nullopt);
    // Starts empty, so a callback that never ran differs from one that reported failure. The check
    // follows directly, so the answer must come before revealFile returns.
    std::optional<Presenter::RevealOutcome> revealed;
    presenter().revealFile(QStringLiteral("/tmp/x.wav"), [&](Presenter::RevealOutcome o) { revealed = o; });
    EXPECT_EQ(revealed, Presenter::RevealOutcome::failed); // said, not left unanswered
    // An empty callback must be accepted here too.
    presenter().revealFile(QStringLiteral("/tmp/x.wav"), {});
    presenter().openCapturePermissionSettings();
}

TEST(PresenterTest, WithoutAnInstalledPresenterNoEditorWindowStaysOpen)
{
    int closed = 0;
    presenter().showPluginEditor(
        QUuid::createUuid(), nullptr, nullptr, QStringLiteral("EQ — OLBRIX"), [&] { ++closed; });
    // The closing callback runs once, before showPluginEditor returns, so a caller must be ready
    // for it during the call.
    EXPECT_EQ(closed, 1);
}

TEST(PresenterTest, RecordingFakeTracksEditorWindowsAndTheirClosing)
{
    test::RecordingPresenter fake;
    const QUuid slot = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    QList<QUuid> closed;

    presenter().showPluginEditor(
        slot, nullptr, nullptr, QStringLiteral("Gain — OLBRIX"), [&] { closed.append(slot); });
    presenter().showPluginEditor(
        other, nullptr, nullptr, QStringLiteral("Delay — OLBRIX"), [&] { closed.append(other); });
    presenter().raisePluginEditor(slot);
    // Stops the test here if an editor is missing, since the lookup by slot below needs its entry.
    ASSERT_EQ(fake.openPluginEditors.size(), 2u);
    EXPECT_EQ(fake.openPluginEditors.at(slot).title, QStringLiteral("Gain — OLBRIX"));
    EXPECT_EQ(fake.raisedPluginEditors, QList<QUuid> { slot });

    // The first close finds the window and runs its callback; the second finds none and returns
    // false.
    EXPECT_TRUE(fake.userClosesPluginEditor(other));
    EXPECT_FALSE(fake.userClosesPluginEditor(other));
    presenter().closePluginEditor(slot);
    presenter().closePluginEditor(slot); // no window left: nothing more runs

    // Callbacks ran in closing order, once per window: the user's close of the second editor, then
    // the program's close of the first.
    EXPECT_EQ(closed, (QList<QUuid> { other, slot }));
    EXPECT_TRUE(fake.openPluginEditors.empty());
    EXPECT_EQ(fake.pluginEditorsShown, 2);
    // Requests through the presenter are recorded even when no window is left, hence the slot
    // twice; the user's own close is not among them.
    EXPECT_EQ(fake.closedPluginEditors, (QList<QUuid> { slot, slot }));
}

TEST(PresenterTest, RecordingFakeInstallsForItsLifetimeAndNests)
{
    test::RecordingPresenter outer;
    {
        test::RecordingPresenter inner;
        presenter().revealFile(QStringLiteral("/a"), {});
        EXPECT_EQ(inner.revealedFiles, QStringList { QStringLiteral("/a") });
    }
    // With the inner fake gone, calls reach the outer one again.
    presenter().revealFile(QStringLiteral("/b"), {});
    EXPECT_EQ(outer.revealedFiles, QStringList { QStringLiteral("/b") });

    // Answers are used in order: the first call gets the path, the second the scripted cancel, and
    // the third finds the list used up and cancels as well.
    outer.folderAnswers = { QStringLiteral("/chosen"), std::nullopt };
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start")), QStringLiteral("/chosen"));
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start2")), std::nullopt);
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start3")), std::nullopt);
    EXPECT_EQ(outer.folderChooserStarts.size(), 3);
    EXPECT_EQ(outer.folderChooserStarts.front(), QStringLiteral("/start"));

    outer.photoAnswers = { QStringLiteral("/photos/cat.png"), std::nullopt };
    EXPECT_EQ(presenter().choosePhoto(), QStringLiteral("/photos/cat.png"));
    EXPECT_EQ(presenter().choosePhoto(), std::nullopt);
    EXPECT_EQ(presenter().choosePhoto(), std::nullopt);
    EXPECT_EQ(outer.photoChoosersShown, 3);
}

} // namespace
} // namespace olbrix
