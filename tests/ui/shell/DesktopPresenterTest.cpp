/*
 * Answers the capture permission dialog by clicking its buttons, as a user would, and checks each
 * answer by creating a real process tap. The presenter opens the box, permissionBox() finds it
 * among the visible top-level widgets, and tapStatus() reports what the server then says.
 */
#include "ui/shell/DesktopPresenter.h"

#include "platform/hal/Hal.h"
#include "platform/workspace/Workspace.h"
#include "support/MixWorld.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

QMessageBox* permissionBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// The tap exists only to obtain its status, so a successful one is destroyed before returning.
hal::OSStatus tapStatus()
{
    hal::ObjectID tap = 0;
    const hal::OSStatus status
        = hal::createProcessTap(hal::TapDescription::stereoGlobalTapButExcludeProcesses({}), &tap);
    if (status == hal::kNoError)
        hal::destroyProcessTap(tap);
    return status;
}

// The server's own capture permission, reached through the capability it answers: the box's
// answer is what the next tap meets.
TEST(DesktopPresenterTest, TheCapturePermissionBoxSetsTheServersPermission)
{
    test::MixWorld world;
    workspace::Workspace desktop;
    DesktopPresenter presenter(desktop);
    const struct {
        QString button;
        hal::OSStatus tap;
    } cases[] = {
        { QStringLiteral("Deny"), hal::kCapturePermissionDeniedError },
        { QStringLiteral("Allow"), hal::kNoError },
    };
    // The Deny round leaves the permission refused, so the Allow round has to turn it back on.
    for (const auto& c : cases) {
        presenter.openCapturePermissionSettings();
        QMessageBox* box = permissionBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Allow OLBRIX to capture the audio of other applications?"));
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == c.button)
                button = b;
        ASSERT_TRUE(button);
        button->click();
        EXPECT_EQ(tapStatus(), c.tap) << c.button.toStdString();
        // Deletions asked for with deleteLater() wait for an event loop; they are delivered by
        // hand before the next round opens its box.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace olbrix
