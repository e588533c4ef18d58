// The routing diagram end to end, by its widgets alone: what the speakers play, and what the
// recorder writes, is measured.
#include "app/capture/CaptureController.h"
#include "support/AudioFileProbe.h"
#include "support/HeldTimers.h"
#include "support/SignalAnalysis.h"
#include "ui/routing/RoutingCanvasStatusBar.h"
#include "ui/routing/RoutingFixture.h"
#include "ui/widgets/ElidedLabel.h"

#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

namespace olbrix::test {
namespace {

class DiagramRoad : public RoutingFixture {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    HeldTimers held { &MasterChainController::staticMetaObject, &CaptureController::staticMetaObject };
};

TEST_F(DiagramRoad, AnAppAddedFromTheToolbarIsHeardOnceCabledToMainAndRecorded)
{
    show(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::pendingApp(model.world.appA));
    const QString a = appID(model.world.appA);
    item(toolbar().addButton(), QStringLiteral("app-a"))->trigger();
    ASSERT_EQ(chain().channels().size(), 1u);
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::source(a));

    toolbar().engageButton()->click();
    model.world.advance(1.0);
    ASSERT_TRUE(chain().isEngaged());
    EXPECT_EQ(
        view->statusBar()->statusLabel()->fullText(), QStringLiteral("Mixing 1 source \u2192 1 destination"));
    // Heard once: the tap mutes A at its own output, so the mix's copy is all that plays.
    const double heard = 20.0 * std::log10(model.world.toneAt(model.world.speakers, MixWorld::kFrequencyA));
    EXPECT_NEAR(heard, -12.0, 0.1);

    // A cable from A's card to the middle of Main's top edge, drawn hot (A is focused).
    const QRectF source = *stage().cardRect(QStringLiteral("s:") + a);
    const QRectF main = *stage().cardRect(QStringLiteral("m:main"));
    const auto wires = stage().wires();
    ASSERT_FALSE(wires.isEmpty());
    EXPECT_EQ(wires[0].a, QPointF(source.center().x(), source.bottom()));
    EXPECT_EQ(wires[0].b, QPointF(main.center().x(), main.top()));
    EXPECT_TRUE(wires[0].isHot);

    // Record takes the selected source, whatever the capture had chosen before.
    CaptureController& capture = model.capture();
    capture.setSource(CaptureController::TestTone {});
    toolbar().recordButton()->click();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    EXPECT_EQ(capture.source(), CaptureController::Source { SourceKind { AppSource { model.world.appA } } });
    model.world.advance(1.5);
    capture.refreshMeter();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d s$"))
                    .match(toolbar().recordButton()->text())
                    .hasMatch())
        << toolbar().recordButton()->text().toStdString();
    EXPECT_EQ(toolbar().recordButton()->toolTip(), capture.statusLine());
    toolbar().recordButton()->click();
    ASSERT_FALSE(capture.isRecording());
    EXPECT_EQ(toolbar().recordButton()->text(), QStringLiteral("Record"));
    ASSERT_TRUE(capture.lastRecording());
    const auto decoded = decodeWithSox(capture.lastRecording()->url.toLocalFile());
    ASSERT_TRUE(decoded);
    const auto left = channel(*decoded, 2, 0);
    ASSERT_GT(left.size(), 48000u);
    EXPECT_NEAR(
        toneAmplitude(left, MixWorld::kSampleRate, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.02);

    toolbar().engageButton()->click();
    EXPECT_FALSE(chain().isEngaged());
}

TEST_F(DiagramRoad, RendersOfBothModes)
{
    const QString a = addA();
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    chain().addSend();
    chain().setOutputs(
        { QString::fromStdString(MixWorld::usbUID), QString::fromStdString(MixWorld::headphonesUID) },
        QStringLiteral("send.1"));
    chain().toggleRoute(a, QStringLiteral("send.1"));
    show(ChannelSelection { SourceKind { AppSource { model.world.appA } } }, { 1280, 900 });
    chain().engage();
    model.world.advance(0.5);
    screenshot(QStringLiteral("routing-diagram.png"));
    toolbar().mixerButton()->click();
    screenshot(QStringLiteral("routing-mixer.png"));
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
