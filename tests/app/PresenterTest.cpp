#include "app/Presenter.h"

#include "support/RecordingPresenter.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(PresenterTest, WithoutAnInstalledPresenterNothingIsShownAndChoosersCancel)
{
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/tmp")), std::nullopt);
    presenter().revealFile(QStringLiteral("/tmp/x.wav"));
    presenter().openCapturePermissionSettings();
}

TEST(PresenterTest, RecordingFakeInstallsForItsLifetimeAndNests)
{
    test::RecordingPresenter outer;
    {
        test::RecordingPresenter inner;
        presenter().revealFile(QStringLiteral("/a"));
        EXPECT_EQ(inner.revealedFiles, QStringList { QStringLiteral("/a") });
    }
    presenter().revealFile(QStringLiteral("/b"));
    EXPECT_EQ(outer.revealedFiles, QStringList { QStringLiteral("/b") });

    outer.folderAnswers = { QStringLiteral("/chosen"), std::nullopt };
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start")), QStringLiteral("/chosen"));
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start2")), std::nullopt);
    EXPECT_EQ(presenter().chooseFolder(QStringLiteral("/start3")), std::nullopt);
    EXPECT_EQ(outer.folderChooserStarts.size(), 3);
    EXPECT_EQ(outer.folderChooserStarts.front(), QStringLiteral("/start"));
}

} // namespace
} // namespace olbrix
