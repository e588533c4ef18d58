/*
 * Opens the tool windows through the shell by their string keys and checks that the window
 * registry then holds the expected kind of view for each. The capture window goes furthest:
 * opening it gives the model its capture controller, and its source picker fills while the main
 * queue is pumped. The probe window must come with a controller that is not yet running.
 */
#include "app/probe/ProbeController.h"
#include "shell/ShellFixture.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/CapturePanel.h"
#include "ui/tools/CaptureView.h"
#include "ui/tools/PianoRollView.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/tools/ProbeView.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

class ToolWindowsTest : public test::ShellFixture { };

TEST_F(ToolWindowsTest, TheShellOpensEachToolWindowWithItsView)
{
    start();
    EXPECT_FALSE(shell->model().hasCapture());
    shell->openWindow(QStringLiteral("capture"));
    auto* capture = qobject_cast<CaptureView*>(shell->windows().window(QStringLiteral("capture")));
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(shell->model().hasCapture());
    // Comparing addresses shows that the view works on the model's own controller, not on a second
    // one.
    EXPECT_EQ(capture->capture(), &shell->model().capture());
    QComboBox* picker = capture->panel()->sourcePicker();
    // The pickers follow the inventories as they fill.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return picker->findText(QStringLiteral("Apps")) >= 0; }));
    // Both counts are read after the pump, once the picker has its Apps section.
    const qsizetype apps = shell->model().railProcesses().size();
    const qsizetype inputs = shell->model().inputDevices().size();
    // With two applications and one input the picker would hold 3 + 1 + 2 + 1 + 1 = 8 items.
    ASSERT_GT(apps, 0);
    ASSERT_GT(inputs, 0);
    // Tone, system mix, separator, then each section's header and entries.
    EXPECT_EQ(picker->count(), 3 + 1 + apps + 1 + inputs);

    shell->openWindow(QStringLiteral("probe"));
    auto* probe = qobject_cast<ProbeView*>(shell->windows().window(QStringLiteral("probe")));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(probe->probe(), nullptr);
    EXPECT_FALSE(probe->probe()->isRunning());

    shell->openWindow(QStringLiteral("pianoroll"));
    EXPECT_NE(qobject_cast<PianoRollView*>(shell->windows().window(QStringLiteral("pianoroll"))), nullptr);
    shell->openWindow(QStringLiteral("plugins"));
    EXPECT_NE(qobject_cast<PluginBrowserView*>(shell->windows().window(QStringLiteral("plugins"))), nullptr);
}

} // namespace
} // namespace olbrix
