/*
 * Checks how the capture permission record restores its status from QSettings, writes it back and
 * announces changes. The tests share one settings key, which the fixture clears around each of
 * them, and they read it directly to tell what was stored apart from what the record reports. The
 * last test goes through a recording presenter instead of opening real settings.
 */
#include "app/permissions/CapturePermission.h"

#include "support/RecordingPresenter.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <vector>

namespace olbrix {
namespace {

using Status = CapturePermission::Status;

class CapturePermissionTest : public ::testing::Test {
protected:
    // Cleared before as well as after, so a value left by an interrupted run cannot decide a
    // test's starting status.
    void SetUp() override { QSettings().remove(CapturePermission::kSettingsKey); }
    void TearDown() override { QSettings().remove(CapturePermission::kSettingsKey); }

    static QVariant stored() { return QSettings().value(CapturePermission::kSettingsKey); }
};

TEST_F(CapturePermissionTest, RestoresOnlyExactRawValuesAndWritesNothing)
{
    struct Case {
        QVariant storedValue;
        Status expected;
    };
    // Only the three exact spellings restore a status; another case, a leading space or a number
    // falls back to notDetermined.
    const std::vector<Case> cases = {
        { QVariant(), Status::notDetermined },
        { QStringLiteral("authorized"), Status::authorized },
        { QStringLiteral("denied"), Status::denied },
        { QStringLiteral("notDetermined"), Status::notDetermined },
        { QStringLiteral("Authorized"), Status::notDetermined },
        { QStringLiteral("DENIED"), Status::notDetermined },
        { QStringLiteral(" denied"), Status::notDetermined },
        { QStringLiteral(""), Status::notDetermined },
        { 1, Status::notDetermined },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedValue.toString().toStdString());
        // An invalid variant stands for an absent key, so the key is removed rather than written.
        if (c.storedValue.isValid())
            QSettings().setValue(CapturePermission::kSettingsKey, c.storedValue);
        else
            QSettings().remove(CapturePermission::kSettingsKey);

        CapturePermission record;
        EXPECT_EQ(record.status(), c.expected);
        // The stored value must be just as it was put in, so an unknown text is not replaced by
        // the fallback status.
        EXPECT_EQ(stored(), c.storedValue);
    }
}

TEST_F(CapturePermissionTest, EveryAssignmentWritesButOnlyChangesNotify)
{
    CapturePermission record;
    std::vector<Status> told;
    QObject::connect(&record, &CapturePermission::statusChanged, [&](Status s) { told.push_back(s); });

    record.setStatus(Status::authorized);
    // Without this removal the first write would still be there, and the check below would pass
    // even if the equal assignment wrote nothing.
    QSettings().remove(CapturePermission::kSettingsKey);
    record.setStatus(Status::authorized);

    EXPECT_EQ(stored().toString(), QStringLiteral("authorized")); // the second, equal write
    EXPECT_EQ(told, std::vector<Status> { Status::authorized });

    record.setStatus(Status::notDetermined);
    EXPECT_EQ(stored().toString(), QStringLiteral("notDetermined"));
    EXPECT_EQ(told, (std::vector<Status> { Status::authorized, Status::notDetermined }));
}

TEST_F(CapturePermissionTest, LastOutcomeSurvivesTheNextLaunch)
{
    {
        // The block destroys the first record before the second is made, so the status can reach
        // it only through the settings.
        CapturePermission record;
        record.setStatus(Status::authorized);
        record.setStatus(Status::denied);
    }
    CapturePermission nextLaunch;
    EXPECT_EQ(nextLaunch.status(), Status::denied);
}

TEST_F(CapturePermissionTest, RawValuesRoundTripAndMatchCaseSensitively)
{
    for (Status s : { Status::notDetermined, Status::authorized, Status::denied })
        EXPECT_EQ(CapturePermission::statusFromRawValue(CapturePermission::rawValue(s)), s);
    // Unknown text gives no status here; the fallback to notDetermined seen in the first test
    // belongs to restoring a record.
    EXPECT_EQ(CapturePermission::statusFromRawValue(QStringLiteral("Denied")), std::nullopt);
    EXPECT_EQ(CapturePermission::statusFromRawValue(QString()), std::nullopt);
}

TEST_F(CapturePermissionTest, OpeningPrivacySettingsGoesToThePresenterAndChangesNothing)
{
    QSettings().setValue(CapturePermission::kSettingsKey, QStringLiteral("denied"));
    CapturePermission record;
    int told = 0;
    QObject::connect(&record, &CapturePermission::statusChanged, [&] { ++told; });

    {
        // The fake is installed only while it lives, so the call after this block runs with no
        // presenter.
        test::RecordingPresenter fake;
        record.openPrivacySettings();
        record.openPrivacySettings();
        EXPECT_EQ(fake.capturePermissionSettingsOpened, 2);
    }
    record.openPrivacySettings(); // no presenter installed: nothing happens, nothing breaks

    EXPECT_EQ(record.status(), Status::denied);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(stored().toString(), QStringLiteral("denied"));
}

} // namespace
} // namespace olbrix
