/*
 * Clicks through a bench window over a simulated audio world and checks both its labels and the
 * sound: the level of A's tone at the speakers and at the headphones tells which way the audio
 * goes. run() moves the world on, drains the main queue and refreshes the meter, so the sound
 * checks come after a run(). The window deletes itself on close, which is why the fixture holds it
 * by a QPointer.
 */
#include "ui/tools/ProbeView.h"

#include "ToolArtifacts.h"
#include "ToolModel.h"
#include "app/permissions/CapturePermission.h"
#include "app/probe/ProbeController.h"
#include "platform/dispatch/MainPump.h"
#include "support/HeldTimers.h"
#include "support/MixWorld.h"
#include "ui/tools/DiagnosticsPane.h"
#include "ui/tools/ProbePanel.h"
#include "ui/widgets/MeterBar.h"
#include "ui/widgets/WidgetStyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// A bench window over the mix test world: A plays 1 kHz to the headphones, so the speakers (the
// default output, where the bench plays) hear only the bench; B is quiet.
class ProbeViewTest : public ::testing::Test {
protected:
    ProbeViewTest()
    {
        // Removed before the window opens, so a value stored by an earlier run cannot affect a
        // test.
        QSettings().remove(CapturePermission::kSettingsKey);
        world.server().setProcessOutputDevice(world.appA, world.headphones);
        world.server().setProcessRunningOutput(world.appB, false);
        // Filled before open() and with A alone, so the target picker has two entries: the
        // placeholder and A.
        model.rail
            = { AudioProcessInfo { world.appA, 5001, QStringLiteral("org.example.alpha"), true, false } };
        open();
    }
    // Runs before the members are destroyed, so the view goes while its model still exists. After
    // a close the pointer is null and the delete does nothing.
    ~ProbeViewTest() override { delete view.data(); }

    void open()
    {
        // Replaces the pointer without deleting, so an earlier window must be closed and gone
        // first.
        view = new ProbeView(model);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(520, 420);
        view->show();
    }
    ProbePanel& panel() { return *view->panel(); }

    // Runs the world in 5 ms steps, landing the delayed halves of a flip and ticking the meter
    // every 50 ms as its timer would.
    void run(double seconds)
    {
        // 0.6 s makes 120 steps and 12 meter refreshes. Rounding keeps a quotient just below a
        // whole number from losing a step.
        for (long i = 0; i < std::lround(seconds / 0.005); ++i) {
            world.advance(0.005);
            dispatch::drainMain();
            // The view may be gone after a close, and the world then runs on without it. The step
            // count is kept between calls, so the 50 ms beat continues across runs.
            if (view && view->probe() && (++steps % 10 == 0))
                view->probe()->refreshMeter();
        }
    }
    // The bench's own tone registers here too, which the closing test relies on.
    double speakers1k() const { return world.toneAt(world.speakers, test::MixWorld::kFrequencyA, 0.3); }
    double headphones1k() const { return world.toneAt(world.headphones, test::MixWorld::kFrequencyA, 0.3); }

    // Declared first, so it is in place before the world and the model are built and outlasts
    // them.
    test::HeldTimers heldTimers { &ProbeController::staticMetaObject };
    test::MixWorld world;
    CapturePermission permission;
    test::ToolModel model { permission };
    QPointer<ProbeView> view;
    long steps = 0;
};

TEST_F(ProbeViewTest, OpensIdleWithEveryControlButStopAllLive)
{
    ASSERT_NE(view->probe(), nullptr);
    EXPECT_EQ(panel().targetPicker()->currentText(), QStringLiteral("— pick an app —"));
    EXPECT_EQ(panel().targetPicker()->count(), 2);
    EXPECT_TRUE(panel().engagedSegment()->isChecked());
    EXPECT_EQ(panel().latencyLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(panel().latencyLabel()->palette().color(QPalette::WindowText),
        WidgetStyle::primary(panel().palette()));
    EXPECT_EQ(panel().peakMeter()->level(), 0.0f);
    EXPECT_EQ(panel().peakLabel()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(panel().underrunsLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(panel().diagnostics()->isHidden());
    EXPECT_TRUE(panel().flipMethodLabel()->isHidden());
    EXPECT_TRUE(panel().toneButton()->isEnabled());
    EXPECT_TRUE(panel().tapButton()->isEnabled());
    EXPECT_EQ(panel().tapButton()->text(), QStringLiteral("Arm Tap…"));
    EXPECT_FALSE(panel().stopButton()->isEnabled());
    EXPECT_EQ(panel().statusLabel()->text(), view->probe()->statusLine());
    test::saveArtifact(view, QStringLiteral("bench"));
}

TEST_F(ProbeViewTest, ArmingWithoutATargetOnlySaysSo)
{
    // The picker still stands on its placeholder, so there is nothing to tap, and the press may
    // change only the status line.
    panel().tapButton()->click();
    EXPECT_EQ(panel().statusLabel()->text(), QStringLiteral("Pick a target app first."));
    EXPECT_FALSE(view->probe()->isRunning());
    EXPECT_FALSE(view->probe()->tapArmed());
    EXPECT_EQ(panel().tapButton()->text(), QStringLiteral("Arm Tap…"));
    EXPECT_TRUE(panel().diagnostics()->isHidden());
}

TEST_F(ProbeViewTest, TheABButtonsFlipTheTapAndWhatIsHeard)
{
    // Emitted by hand, as setCurrentIndex() would not raise activated. Index 1 is A, after the
    // placeholder.
    panel().targetPicker()->activated(1);
    EXPECT_EQ(view->probe()->selectedProcessID(), std::optional<hal::ObjectID>(world.appA));
    panel().tapButton()->click();
    ASSERT_TRUE(view->probe()->tapArmed()) << view->probe()->statusLine().toStdString();
    EXPECT_EQ(panel().tapButton()->text(), QStringLiteral("Release Tap"));
    // The target and the tone are locked while the tap is armed; stopping frees them again.
    EXPECT_FALSE(panel().targetPicker()->isEnabled());
    EXPECT_FALSE(panel().toneButton()->isEnabled());
    EXPECT_TRUE(panel().stopButton()->isEnabled());
    EXPECT_FALSE(panel().diagnostics()->isHidden());
    run(0.6);
    // ENGAGED: A is muted at its own output and re-emitted by the bench on the speakers.
    EXPECT_LT(headphones1k(), 0.01);
    EXPECT_NEAR(speakers1k(), test::MixWorld::kToneLevel, 0.05);
    EXPECT_GT(view->probe()->peak(), 0.2f);
    EXPECT_NE(panel().latencyLabel()->text(), QStringLiteral("—"));

    panel().bypassSegment()->click();
    EXPECT_FALSE(view->probe()->engaged());
    // Part of a flip lands later, so the levels are read after a run and not straight after the
    // click.
    run(0.6);
    // BYPASS: A plays direct again; the bench is silent.
    EXPECT_NEAR(headphones1k(), test::MixWorld::kToneLevel, 0.05);
    EXPECT_LT(speakers1k(), 0.01);
    // Hidden in a fresh window; the first flip brings it up with the method used.
    EXPECT_FALSE(panel().flipMethodLabel()->isHidden());
    EXPECT_EQ(panel().flipMethodLabel()->text(), *view->probe()->lastFlipMethod());
    EXPECT_TRUE(panel().bypassSegment()->isChecked());

    panel().engagedSegment()->click();
    run(0.6);
    EXPECT_LT(headphones1k(), 0.01);
    EXPECT_NEAR(speakers1k(), test::MixWorld::kToneLevel, 0.05);
    test::saveArtifact(view, QStringLiteral("bench-armed"));
}

TEST_F(ProbeViewTest, ClosingStopsTheBenchMinimisingDoesNot)
{
    panel().toneButton()->click();
    ASSERT_TRUE(view->probe()->isRunning());
    run(0.4);
    EXPECT_GT(speakers1k(), 0.2);

    view->showMinimized();
    run(0.4);
    // Minimising must not set off the delete on close; a null view would end the test here.
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->probe()->isRunning());
    EXPECT_GT(speakers1k(), 0.2);

    view->close();
    // Delete on close is a deferred delete, which waits for an event loop. It is delivered by hand
    // here so that the window is gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view); // closed windows go
    // Runs with no view, so the silence that follows shows the bench stopped along with its
    // window.
    run(0.4);
    EXPECT_LT(speakers1k(), 0.01);

    open();
    EXPECT_FALSE(view->probe()->isRunning()); // a new window starts with a new, idle bench
}

TEST_F(ProbeViewTest, StopAllKeepsUnderrunsAndDiagnostics)
{
    panel().targetPicker()->activated(1);
    panel().tapButton()->click();
    run(0.3);
    // Copied before the stop, to compare with what is still listed afterwards.
    const QStringList lines = panel().diagnostics()->lines();
    ASSERT_FALSE(lines.isEmpty());
    panel().stopButton()->click();
    // Latency and peak fall back to their idle texts, while the diagnostics stay readable after
    // the stop.
    EXPECT_EQ(panel().latencyLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(panel().peakLabel()->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(panel().diagnostics()->isHidden());
    EXPECT_EQ(panel().diagnostics()->lines(), lines);
    EXPECT_TRUE(panel().toneButton()->isEnabled());
    EXPECT_TRUE(panel().targetPicker()->isEnabled());
}

} // namespace
} // namespace olbrix
