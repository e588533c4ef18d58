/*
 * Drives the capture view through its widgets and compares what it shows with the state of the
 * capture controller. The fixture puts a tool model over the controller and a view over the model;
 * tests then click, emit picker signals or press keys, and read back labels, pickers, meter and
 * diagnostics. Some recordings run for a set time and are probed as files, while others are made
 * to fail by withdrawing the capture permission. The plain tests at either end cover the timecode
 * text and the rule that tells failure lines from progress.
 */
#include "ui/tools/CaptureView.h"

#include "../InkMarks.h"
#include "KeyTyping.h"
#include "ToolArtifacts.h"
#include "ToolModel.h"
#include "platform/dispatch/MainPump.h"
#include "support/AudioFileProbe.h"
#include "support/CaptureFixture.h"
#include "ui/tools/CaptureMeter.h"
#include "ui/tools/CapturePanel.h"
#include "ui/tools/CaptureStatusRule.h"
#include "ui/tools/DiagnosticsPane.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Shows a live view on a model with two apps in its rail. The rail is filled before the view is
// built, so the source picker can list both apps from the start. The destructor ends a take still
// running, which lets a test finish while recording, and then drops the view while the model and
// controller still exist.
class CaptureViewTest : public test::CaptureFixture {
protected:
    CaptureViewTest()
    {
        model.rail
            = { AudioProcessInfo { world.appA, 5001, QStringLiteral("org.example.alpha"), true, false },
                  AudioProcessInfo { world.appB, 5002, QStringLiteral("org.example.beta"), true, false } };
        view = std::make_unique<CaptureView>(model);
        view->resize(480, 380);
        view->show();
        view->activateWindow();
        // Focus and key handling depend on the window being active, which arrives through the
        // event loop; the wait gives up after two seconds.
        dispatch::pumpMainUntil(
            [this] { return QApplication::activeWindow() == view.get(); }, std::chrono::seconds(2));
    }
    ~CaptureViewTest() override
    {
        if (capture->isRecording())
            capture->stop();
        view.reset();
    }

    CapturePanel& panel() { return *view->panel(); }
    QStringList pickerTexts()
    {
        QStringList texts;
        for (int i = 0; i < panel().sourcePicker()->count(); ++i)
            texts << panel().sourcePicker()->itemText(i);
        return texts;
    }
    void space()
    {
        // Sends the key where a real one would go: to the focused widget, or to the view when
        // nothing has focus.
        test::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Space,
            Qt::NoModifier, QStringLiteral(" "));
    }

    // Declared before the view, which is built on it, so that it is also destroyed after it.
    test::ToolModel model { *permission, capture.get() };
    std::unique_ptr<CaptureView> view;
};

TEST(CapturePanelTimecode, IsTheCapturesTimecode)
{
    // The sum is 3725.9 seconds. The fraction is dropped, not rounded, so the seconds read 05 and
    // not 06.
    EXPECT_EQ(CapturePanel::timecode(3600 + 120 + 5.9), QStringLiteral("01:02:05"));
}

TEST_F(CaptureViewTest, OpensOnTheControllersState)
{
    ASSERT_NE(view->panel(), nullptr);
    EXPECT_EQ(view->capture(), capture.get());
    EXPECT_EQ(panel().sourcePicker()->currentText(), QStringLiteral("Test tone (no capture permission)"));
    // Six rows in a fixed order: two built-in sources, a row without text, the Apps heading, then
    // the rail's apps in rail order.
    EXPECT_EQ(pickerTexts(),
        (QStringList { QStringLiteral("Test tone (no capture permission)"), QStringLiteral("System mix"),
            QString(), QStringLiteral("Apps"), QStringLiteral("alpha"), QStringLiteral("beta") }));
    EXPECT_EQ(panel().formatPicker()->checkedButton()->text(), QStringLiteral("WAV (32-bit float)"));
    EXPECT_EQ(panel().formatPicker()->buttons().size(), 3);
    EXPECT_EQ(panel().folderLabel()->fullText(), folder.path());
    EXPECT_EQ(panel().elapsedLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(panel().meter()->level(), 0.0f);
    EXPECT_EQ(panel().recordButton()->text(), QStringLiteral("Record"));
    // isHidden reports the row's own hidden flag, so the result does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(panel().lastRecordingRow()->isHidden());
    EXPECT_TRUE(panel().diagnostics()->isHidden());
    EXPECT_EQ(panel().statusLabel()->text(), capture->statusLine());
    test::saveArtifact(view.get(), QStringLiteral("capture"));
}

TEST_F(CaptureViewTest, PickersSetTheControllerAndAVanishedAppShowsNoEntry)
{
    const int alpha = panel().sourcePicker()->findText(QStringLiteral("alpha"));
    // Emits the signal of a user's choice without moving the picker's current row, so the check
    // below is about the controller alone.
    panel().sourcePicker()->activated(alpha);
    EXPECT_EQ(capture->source(), CaptureController::Source { AppSource { world.appA } });
    panel().formatPicker()->button(2)->click();
    EXPECT_EQ(capture->format(), CaptureController::FileFormat::m4a);

    // Takes out alpha, the app chosen above. After the refresh the picker has no current row, yet
    // the controller keeps its source: a vanished app must not silently switch the capture to
    // another one.
    model.rail.removeFirst();
    view->refreshSources();
    EXPECT_EQ(panel().sourcePicker()->currentIndex(), -1);
    EXPECT_EQ(capture->source(), CaptureController::Source { AppSource { world.appA } });
}

TEST_F(CaptureViewTest, SpaceTogglesRecordingButNotWhileATextFieldHasFocus)
{
    space();
    ASSERT_TRUE(capture->isRecording());
    EXPECT_EQ(panel().recordButton()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(panel().sourcePicker()->isEnabled());
    EXPECT_FALSE(panel().chooseButton()->isEnabled());
    EXPECT_FALSE(panel().formatPicker()->button(0)->isEnabled());
    run(0.3);
    space();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_FALSE(panel().lastRecordingRow()->isHidden());
    EXPECT_EQ(panel().recordButton()->text(), QStringLiteral("Record"));
    EXPECT_TRUE(panel().sourcePicker()->isEnabled());

    // A field that takes text keeps its Space.
    auto* field = new QLineEdit(&panel());
    // A child added to a parent already on screen stays hidden until shown, and a hidden widget
    // cannot take focus.
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    test::pressKey(field, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(capture->isRecording());
    EXPECT_EQ(field->text(), QStringLiteral(" "));
    // Space again starts a new take, which clears the last-recording row.
    panel().recordButton()->setFocus();
    space();
    // A push button also answers Space by itself. Were the key handled by both button and view,
    // the take would start and stop again, and this would be false.
    EXPECT_TRUE(capture->isRecording());
    EXPECT_TRUE(panel().lastRecordingRow()->isHidden());
}

// "Stop" and its symbol read on the button while recording, on a light and a dark window, and
// take the new colours when the window's change under them.
TEST_F(CaptureViewTest, StopReadsOnItsButtonOnALightAndADarkWindow)
{
    panel().recordButton()->click();
    ASSERT_TRUE(capture->isRecording());
    QPushButton* stop = panel().recordButton();
    ASSERT_EQ(stop->text(), QStringLiteral("Stop"));
    // Starts from the view's own palette and replaces only the window, button and text colours.
    QPalette dark = view->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    dark.setColor(QPalette::Button, QColor(0x36, 0x36, 0x3a));
    for (const auto role : { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
        dark.setColor(role, QColor(0xf2, 0xf2, 0xf2));
    // The list holds copies taken before the loop, so the first pass keeps the original colours
    // even though the view's palette is then replaced.
    for (const QPalette& palette : { view->palette(), dark }) {
        view->setPalette(palette);
        // Lets the palette change reach the button before it is drawn.
        QApplication::processEvents();
        // Twice the pixels at a ratio of 2 keeps the button's layout size while giving the ink
        // measurement finer detail.
        QImage image(stop->size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        // A new image has undefined contents, so whatever the button leaves unpainted must first
        // hold the window colour.
        image.fill(palette.color(QPalette::Window));
        stop->render(&image);
        const auto worst = test::worstMark(test::inkMarks(image));
        // Finding no marks at all fails here, so a blank button cannot pass.
        ASSERT_TRUE(worst);
        EXPECT_GE(worst->margin(), 1.0) << worst->ratio << ":1, ink " << worst->ink.name().toStdString()
                                        << " on " << worst->background.name().toStdString();
    }
    panel().recordButton()->click();
}

TEST_F(CaptureViewTest, AThreeSecondToneFileIsAsLongAsTheTimeShown)
{
    panel().recordButton()->click();
    ASSERT_TRUE(capture->isRecording());
    run(3.0);
    // Read during the take, because the meter is back at zero once it stops, as checked further
    // down.
    EXPECT_GT(panel().meter()->level(), 0.3f);
    panel().recordButton()->click();
    ASSERT_FALSE(capture->isRecording());
    ASSERT_TRUE(capture->lastRecording());

    const QString shown = panel().elapsedLabel()->text();
    const QString path = capture->lastRecording()->url.toLocalFile();
    const std::optional<test::ProbedAudio> probed = test::probeAudioFile(path);
    ASSERT_TRUE(probed);
    // The file must match the controller's clock to a millisecond, while the requested three
    // seconds allow 50 ms either way.
    EXPECT_NEAR(probed->durationSeconds, capture->elapsed(), 0.001);
    EXPECT_NEAR(probed->durationSeconds, 3.0, 0.05);
    // Compared through timecode instead of a fixed text: a file of 2.98 seconds is within
    // tolerance but reads 00:00:02.
    EXPECT_EQ(shown, CapturePanel::timecode(probed->durationSeconds));
    EXPECT_EQ(panel().meter()->level(), 0.0f);
    EXPECT_EQ(panel().lastRecordingName()->text(), QFileInfo(path).fileName());
    EXPECT_TRUE(panel().statusLabel()->text().startsWith(QStringLiteral("Done: ")));
    test::saveArtifact(view.get(), QStringLiteral("capture-after-recording"));
}

TEST_F(CaptureViewTest, AFailedTapShowsItsStepsInTheDiagnosticsPane)
{
    // An app source needs the permission, so the click on Record below fails and leaves the
    // controller idle.
    world.server().setCapturePermission(false);
    panel().sourcePicker()->activated(panel().sourcePicker()->findText(QStringLiteral("alpha")));
    panel().recordButton()->click();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_FALSE(panel().diagnostics()->isHidden());
    // The order matters: trace lines first, then the statistics.
    EXPECT_EQ(panel().diagnostics()->lines(), capture->traceLines() + capture->statsLines());
    EXPECT_TRUE(panel().statusLabel()->text().startsWith(QStringLiteral("Tap failed: ")));
}

TEST_F(CaptureViewTest, AFailureReadsInTheErrorColourAndNothingOverlapsAtTheDefaultSize)
{
    view->resize(480, 380);
    world.server().setCapturePermission(false);
    panel().sourcePicker()->activated(panel().sourcePicker()->findText(QStringLiteral("alpha")));
    panel().recordButton()->click();
    ASSERT_FALSE(capture->isRecording());
    // The log takes up room only when expanded, which is the tightest case for the layout.
    panel().diagnostics()->disclosureButton()->click();
    ASSERT_TRUE(panel().diagnostics()->isExpanded());
    // Layout changes are applied through events, so geometry read before this could be stale.
    QApplication::processEvents();
    const QColor failureRed = WidgetStyle::readableOn(WidgetStyle::red, panel().palette());
    EXPECT_EQ(panel().statusLabel()->palette().color(QPalette::WindowText), failureRed);
    // The red may be adjusted to read on the panel's background, but its hue must stay within 2
    // degrees of the plain red.
    EXPECT_NEAR(failureRed.hue(), WidgetStyle::red.hue(), 2);

    // Every row of the panel, the diagnostics' log and its button included, keeps a place of its own.
    QList<QWidget*> rows;
    // Direct children only, since a nested widget naturally lies inside its parent and their
    // coordinates would not compare.
    for (QWidget* child : panel().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->geometry().isEmpty())
            rows.append(child);
    }
    // Keeps the pair check from passing on an almost empty list.
    ASSERT_GE(rows.size(), 5);
    // Starting b at a + 1 compares each pair once and no row with itself; five rows give ten
    // pairs.
    for (qsizetype a = 0; a < rows.size(); ++a)
        for (qsizetype b = a + 1; b < rows.size(); ++b)
            EXPECT_FALSE(rows[a]->geometry().intersects(rows[b]->geometry()))
                << rows[a]->metaObject()->className() << " " << rows[a]->objectName().toStdString() << " / "
                << rows[b]->metaObject()->className() << " " << rows[b]->objectName().toStdString();
    QPushButton* copy = panel().diagnostics()->copyButton();
    auto* log = panel().diagnostics()->findChild<QScrollArea*>();
    ASSERT_TRUE(copy && log);
    // The button and the log may sit in different parents, so both are mapped to the panel's
    // coordinates before comparing.
    const QRect copyAt(copy->mapTo(&panel(), QPoint()), copy->size());
    const QRect logAt(log->mapTo(&panel(), QPoint()), log->size());
    EXPECT_FALSE(copyAt.intersects(logAt));
    const QRect statusAt(panel().statusLabel()->mapTo(&panel(), QPoint()), panel().statusLabel()->size());
    EXPECT_FALSE(statusAt.intersects(copyAt));
    test::saveArtifact(view.get(), QStringLiteral("capture-failure-default-size"));

    // Progress stays in the secondary shade.
    world.server().setCapturePermission(true);
    // The tone follows the failure in the same view, so this also shows that the error colour is
    // dropped again.
    panel().sourcePicker()->activated(
        panel().sourcePicker()->findText(QStringLiteral("Test tone (no capture permission)")));
    panel().recordButton()->click();
    ASSERT_TRUE(capture->isRecording());
    EXPECT_EQ(panel().statusLabel()->palette().color(QPalette::WindowText),
        WidgetStyle::secondary(panel().palette()));
    panel().recordButton()->click();
}

TEST(CaptureStatusRule, FailuresAreToldFromProgress)
{
    // The failure lines share no common opening, so testing for a single prefix would miss some.
    // The empty line counts as no failure.
    const struct {
        const char* line;
        bool failure;
    } cases[] = {
        { "Could not start recording: cannot create destination directory /x", true },
        { "Tap failed: permission denied. If capture was denied, allow it with \u201cOpen Capture Permission "
          "Settings\u201d.",
            true },
        { "Input capture failed: gone.", true },
        { "Stopped with error: cannot write", true },
        { "Write error: No space left on device — stopping.", true },
        { "OLBRIX's own output cannot be a source: it would feed back into itself.", true },
        { "Recording → OLBRIX 2026-01-01 10.00.00.wav", false },
        { "Done: OLBRIX 2026-01-01 10.00.00.wav", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The lines hold curly quotes, dashes and arrows, hence the explicit UTF-8 decoding.
        EXPECT_EQ(captureStatusIsFailure(QString::fromUtf8(c.line)), c.failure);
    }
}

} // namespace
} // namespace olbrix
