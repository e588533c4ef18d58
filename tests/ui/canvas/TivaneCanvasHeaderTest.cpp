/*
 * Checks the canvas header at two levels. The rule tests call the text functions directly and need
 * no window, while the fixture tests show a canvas over a simulated mix, click its buttons and
 * compare what the header displays with the mix's own state. In the fixture tests a change comes
 * from a click or from the model, is followed by settle(), and only then is read back. Where sound
 * matters, run() lets audio pass before it is measured.
 */
#include "ui/canvas/header/TivaneCanvasHeader.h"

#include "CanvasWorld.h"
#include "support/ScopedLocale.h"
#include "ui/canvas/header/TivaneCanvasHeaderText.h"
#include "ui/canvas/header/TivaneCanvasLayoutPicker.h"
#include "ui/canvas/header/TivaneCanvasPill.h"
#include "ui/canvas/header/TivaneCanvasTransportButton.h"
#include "ui/canvas/strip/TivaneCanvasStatusStrip.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>

namespace olbrix::test {
namespace {

TEST(CanvasHeaderRules, DelayLayoutTitlesAndTooltips)
{
    // One decimal is kept even for whole values, so 250 reads "250.0 ms". The double nearest 0.05
    // lies a hair above it, so it rounds up to 0.1 and not down to 0.0.
    const std::vector<std::pair<double, QString>> delays { { 12.34, "12.3 ms" }, { 0, "0.0 ms" },
        { 0.05, "0.1 ms" }, { 250, "250.0 ms" } };
    for (const auto& [ms, text] : delays)
        EXPECT_EQ(TivaneCanvasHeaderText::delay(ms), text) << ms;

    QStringList titles;
    // Titles are gathered in the order of allTivaneCanvasLayouts, so adding, dropping or
    // reordering a layout fails here until the expected list follows.
    for (const auto layout : allTivaneCanvasLayouts)
        titles << TivaneCanvasHeaderText::layoutTitle(layout);
    EXPECT_EQ(titles, (QStringList { "Flow", "Rack", "Hub" }));

    // Without a status the tooltip invites a recording; a given status replaces that sentence
    // entirely.
    EXPECT_EQ(TivaneCanvasHeaderText::recordTooltip(std::nullopt), "Record what this source is playing");
    EXPECT_EQ(TivaneCanvasHeaderText::recordTooltip(QStringLiteral("Idle")), "Idle");
}

TEST(CanvasHeaderRules, TransportLooks)
{
    using TivaneCanvasHeaderText::TransportLook;
    QColor glow = Tivane::accent;
    // QColor equality includes alpha, so the expected glow needs the same 0.13 the look uses. It
    // is set on a copy, leaving the palette colour as it was.
    glow.setAlphaF(0.13f);
    using State = PresenceText::EngageState;
    // The caller's text passes through unchanged while the state picks the colours.
    EXPECT_EQ(TivaneCanvasHeaderText::engageLook(State::heard, "Engaged"),
        (TransportLook { "Engaged", Tivane::accent, Tivane::accent, glow, Tivane::accent }));
    // Engaged while nothing is heard: amber, never the engaged green.
    QColor amber = Tivane::warn;
    amber.setAlphaF(0.13f);
    EXPECT_EQ(TivaneCanvasHeaderText::engageLook(State::nowhere, "Engaged \u2014 no output"),
        (TransportLook { "Engaged \u2014 no output", Tivane::warn, Tivane::warn, amber, Tivane::warn }));
    const TransportLook off { "Engage", Tivane::dim, TivaneCanvasPalette::label, Tivane::raised,
        Tivane::lineSoft };
    EXPECT_EQ(TivaneCanvasHeaderText::engageLook(State::idle, "Engage"), off);
    EXPECT_EQ(TivaneCanvasHeaderText::recordLook(true).text, "Recording");
    EXPECT_EQ(TivaneCanvasHeaderText::recordLook(true).dot, TivaneCanvasPalette::output);
    EXPECT_EQ(TivaneCanvasHeaderText::recordLook(false).text, "Record");
    EXPECT_EQ(TivaneCanvasHeaderText::recordLook(false).dot, Tivane::dim);
}

class CanvasHeader : public CanvasFixture {
protected:
    // Dereferences the view, so a test has to call show() before using it.
    TivaneCanvasHeader& header() { return *view->header(); }
    // Sends a real press and release through Qt's event handling, then settles so that the checks
    // after it see the refreshed header.
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
};

TEST_F(CanvasHeader, EngageRunsTheMixAndShowsWhatTheMixSays)
{
    // The channel gives the mix something to play; the level measured at the speakers below
    // depends on it.
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    show();
    auto* engage = header().engageButton();
    EXPECT_EQ(engage->look().text, "Engage");
    EXPECT_EQ(engage->look().dot, Tivane::dim);

    click(engage);
    // Later checks make sense only in an engaged mix, so a failure stops the test here and prints
    // the mix's own reason.
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    EXPECT_EQ(engage->look().text, "Engaged");
    EXPECT_EQ(engage->look().dot, Tivane::accent);
    EXPECT_EQ(engage->toolTip(), model.chain().statusLine());
    run(1.0);
    // Heard once: muted at its own output, played by the mix.
    EXPECT_NEAR(heard(model.world.speakers), MixWorld::kToneLevel, 0.03);

    // The same button switches the mix off again, and its text returns to the idle wording.
    click(engage);
    EXPECT_FALSE(model.chain().isEngaged());
    EXPECT_EQ(engage->look().text, "Engage");
}

TEST_F(CanvasHeader, AFailedEngageKeepsReadingEngageWithTheReasonAsTooltip)
{
    // Permission is refused before the click, so the mix cannot start. The header follows the
    // mix's real state, not the fact that the button was pressed.
    model.world.server().setCapturePermission(false);
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    show();
    click(header().engageButton());
    EXPECT_FALSE(model.chain().isEngaged());
    EXPECT_EQ(header().engageButton()->look().text, "Engage");
    // Two empty strings would also compare equal, so the reason has to be present before the
    // tooltip is matched against it.
    EXPECT_FALSE(model.chain().statusLine().isEmpty());
    EXPECT_EQ(header().engageButton()->toolTip(), model.chain().statusLine());
}

TEST_F(CanvasHeader, RecordMakesTheCaptureRecordsTheSelectionAndOnlyStopsWhileRecording)
{
    // The selection present at the first click decides what gets recorded, which is why it is
    // handed to show().
    auto& v = show(ChannelSelection { ChannelSelection::Output { model.world.speakers } });
    auto* record = header().recordButton();
    EXPECT_EQ(record->toolTip(), "Record what this source is playing");
    EXPECT_EQ(record->look().text, "Record");
    ASSERT_FALSE(model.loadedCapture());

    click(record);
    // Asked for again after the click, because no capture controller exists until the first
    // recording. The assertion guards the dereferences that follow.
    CaptureController* capture = model.loadedCapture();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(v.state().captureArmed);
    ASSERT_TRUE(capture->isRecording()) << capture->statusLine().toStdString();
    // An output device records the system mix.
    EXPECT_EQ(capture->source(), CaptureController::Source { SourceKind { SystemMixSource {} } });
    EXPECT_EQ(record->look().text, "Recording");
    EXPECT_EQ(record->look().dot, TivaneCanvasPalette::output);
    EXPECT_EQ(record->toolTip(), capture->statusLine());
    run(0.3);

    // Another selection meanwhile: the click only stops, the source stays.
    model.select(ChannelSelection { AppSource { model.world.appA } });
    settle();
    click(record);
    EXPECT_FALSE(capture->isRecording());
    EXPECT_EQ(capture->source(), CaptureController::Source { SourceKind { SystemMixSource {} } });
    EXPECT_EQ(record->look().text, "Record");
    // After a recording has ended the tooltip stays with the capture's status line and does not go
    // back to the opening invitation.
    EXPECT_EQ(record->toolTip(), capture->statusLine());
}

TEST_F(CanvasHeader, PillsReadMainsDelayAndItsClockAChosenMasterIncluded)
{
    // A desk at 44.1 kHz beside the USB interface; Main plays to both, the USB first.
    hal::DeviceDescription desk;
    desk.uid = "mix.desk";
    desk.name = "Desk";
    desk.nominalSampleRate = 44100;
    desk.outputStreams = { 2 };
    model.world.server().addDevice(desk);
    // The new device reaches the inventory through the main queue, so the test pumps until it is
    // listed before Main's outputs name it.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto all = model.deviceInventory.devices();
        return std::any_of(
            all.begin(), all.end(), [](const AudioDeviceInfo& d) { return d.uid == "mix.desk"; });
    }));
    model.chain().setOutputs({ usbUID(), QStringLiteral("mix.desk") }, MasterChainController::mainID);
    // The rate label groups digits by locale. Fixing US English for the rest of the test gives
    // "48,000" on a machine with any settings.
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    auto& v = show();

    TivaneCanvasPill* clock = header().clockPill();
    EXPECT_EQ(clock->tag(), "CLK");
    // With no master chosen, the first output in the list is the clock: USB stands before the
    // desk, so its name and its 48,000 Hz appear.
    EXPECT_EQ(clock->value(), model.device(model.world.usb).name);
    EXPECT_TRUE(clock->showsDot());
    EXPECT_EQ(clock->valueColour(), TivaneCanvasPalette::label);
    EXPECT_EQ(v.statusStrip()->rateLabel()->text(), "48,000 Hz");

    TivaneCanvasPill* delay = header().delayPill();
    EXPECT_EQ(delay->tag(), "PDC");
    EXPECT_EQ(delay->value(), TivaneCanvasHeaderText::delay(model.chain().latencyMs()));
    // Matching the model alone would accept any figure; the literal pins the delay at zero while
    // the mix has not been engaged.
    EXPECT_EQ(delay->value(), "0.0 ms");
    EXPECT_FALSE(delay->showsDot());
    EXPECT_EQ(delay->valueColour(), TivaneCanvasPalette::routing);

    // The master chosen for Main is the clock the audio runs on.
    model.chain().setPreferredClock(QStringLiteral("mix.desk"), MasterChainController::mainID);
    settle();
    // The desk is second in the output list, yet the explicit choice wins over the order. The pill
    // and the strip's rate have to move together.
    EXPECT_EQ(clock->value(), "Desk");
    EXPECT_EQ(v.statusStrip()->rateLabel()->text(), "44,100 Hz");

    // A click on a pill does nothing.
    const auto before = v.state().selectedID;
    QTest::mouseClick(clock, Qt::LeftButton);
    settle();
    EXPECT_EQ(v.state().selectedID, before);
    EXPECT_EQ(clock->value(), "Desk");
}

TEST_F(CanvasHeader, ThePickerSetsTheLayoutAndTidyForgetsDraggedNodes)
{
    auto& v = show();
    auto* picker = header().layoutPicker();
    // Flow is the layout a fresh canvas starts with.
    EXPECT_TRUE(picker->button(TivaneCanvasLayout::flow)->isChecked());
    click(picker->button(TivaneCanvasLayout::rack));
    EXPECT_EQ(v.state().layout, TivaneCanvasLayout::rack);
    EXPECT_TRUE(picker->button(TivaneCanvasLayout::rack)->isChecked());
    EXPECT_FALSE(picker->button(TivaneCanvasLayout::flow)->isChecked());
    // The current one again: nothing changes.
    const int token = v.state().fitToken;
    click(picker->button(TivaneCanvasLayout::rack));
    EXPECT_EQ(v.state().layout, TivaneCanvasLayout::rack);
    EXPECT_TRUE(picker->button(TivaneCanvasLayout::rack)->isChecked());
    EXPECT_EQ(v.state().fitToken, token);

    // Changes the layout without touching the picker, so its checked button has to follow the
    // view's state and not only its own clicks.
    v.setLayout(TivaneCanvasLayout::hub); // as a key or another part would
    settle();
    EXPECT_TRUE(picker->button(TivaneCanvasLayout::hub)->isChecked());

    EXPECT_EQ(header().tidyButton()->toolTip(), "Re-run the layout and forget every node you dragged");
    click(header().tidyButton());
    // The token was read before the switch to hub, so one step in total is allowed across that
    // switch and the tidy click.
    EXPECT_EQ(v.state().fitToken, token + 1);
    EXPECT_TRUE(v.state().moved.isEmpty());
}

} // namespace
} // namespace olbrix::test
