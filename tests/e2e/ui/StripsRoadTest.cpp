// The strips console end to end, by its widgets alone: what each device plays, and what the
// recorder writes, is measured.
#include "app/capture/CaptureController.h"
#include "app/view/FigureText.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/dispatch/MainPump.h"
#include "support/AudioFileProbe.h"
#include "support/HeldTimers.h"
#include "support/MixIds.h"
#include "support/SignalAnalysis.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/StripsFixture.h"
#include "ui/strips/TivaneStripsFader.h"
#include "ui/strips/TivaneStripsFooter.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace olbrix::test {
namespace {

// Clicks and drags on the console's widgets change a simulated mix, and the results are read back
// as tone amplitude at a device, as samples in a recorded file or as pixels in a grabbed image. A
// test calls show() before it looks up any widget, then acts, then advances the world's clock,
// because a level read earlier would still describe the time before the action. Work that finishes
// later needs settle() or a pump of the main queue before its outcome is checked. Set-up that is
// not under test goes straight to the chain.
double dBFS(double amplitude)
{
    // The floor keeps the logarithm finite: an amplitude of 0 reads as -180 dB, not minus
    // infinity.
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

class StripsRoad : public StripsFixture {
protected:
    // Reads the level as it stands and does not move the clock, so callers advance the world
    // first.
    double heardA(hal::ObjectID device) const
    {
        return dBFS(model.world.toneAt(device, MixWorld::kFrequencyA));
    }

    // Adds A from the add tile and engages from the header.
    QString addAAndEngage()
    {
        // Needs the view from show(). Whether engaging succeeded is left to the caller to check;
        // the returned id finds A's strip and channel later.
        item(view->addTile(), QStringLiteral("app-a"))->trigger();
        view->header()->engageButton()->click();
        model.world.advance(1.0);
        return appID(model.world.appA);
    }

    HeldTimers held { &MixRun::staticMetaObject, &CaptureController::staticMetaObject };
};

TEST_F(StripsRoad, ASourceIsHeardOnceAndFollowsItsMuteFaderAndRoutes)
{
    show();
    const QString a = addAAndEngage();
    ASSERT_TRUE(chain().isEngaged());
    EXPECT_EQ(view->footer()->statusText(), QStringLiteral("Mixing 1 source \u2192 1 destination"));
    // Heard once: the tap mutes A at its own output, so the mix's copy is all that plays.
    EXPECT_NEAR(heardA(model.world.speakers), -12.0, 0.1);

    TivaneStripsSourceStrip* strip = source(a);
    strip->muteButton()->click();
    model.world.advance(1.0);
    // An amplitude of 1e-4 is -80 dBFS, so this asks for silence and not just a lower level.
    EXPECT_LT(model.world.toneAt(model.world.speakers, MixWorld::kFrequencyA), 1e-4);
    strip->muteButton()->click();
    model.world.advance(1.0);
    EXPECT_NEAR(heardA(model.world.speakers), -12.0, 0.1);

    // 31 points down from unity: half the scale, −33 dB.
    TivaneStripsFader* fader = strip->fader();
    QTest::mousePress(fader, Qt::LeftButton, {}, { 10, 30 });
    QTest::mouseMove(fader, { 10, 61 });
    QTest::mouseRelease(fader, Qt::LeftButton, {}, { 10, 61 });
    const auto& channels = chain().channels();
    const auto dragged = std::find_if(channels.begin(), channels.end(), [&](const MixChannel& c) {
        return c.id == a;
    })->gain;
    EXPECT_NEAR(20.0 * std::log10(dragged), -33.0, 0.05);
    EXPECT_EQ(strip->gainText(), FigureText::level(dragged));
    model.world.advance(1.0);
    // The fader's -33 dB comes on top of the -12 dB A has at unity: -12 - 33 = -45.
    EXPECT_NEAR(heardA(model.world.speakers), -45.0, 0.2);

    // A send on the USB interface, fed from A's row b: A plays at both devices.
    const std::size_t aggregates = model.world.aggregateCount(); // the tap's own
    item(view->addTile(), QStringLiteral("Add Send"))->trigger();
    TivaneStripsDestinationStrip* send = destination(QStringLiteral("send.1"));
    ASSERT_TRUE(send);
    item(send->outRow(), QStringLiteral("USB Interface"))->trigger();
    strip->assignRow(1)->click();
    model.world.advance(1.0);
    // Feeding the send must add a second path without changing the first, so the speakers stay at
    // -45.
    EXPECT_NEAR(heardA(model.world.speakers), -45.0, 0.2);
    EXPECT_NEAR(heardA(model.world.usb), -45.0, 0.2);

    // "×" takes the send away: the USB interface falls silent, the speakers play on.
    send->removeButton()->click();
    settle();
    model.world.advance(1.0);
    EXPECT_LT(model.world.toneAt(model.world.usb, MixWorld::kFrequencyA), 1e-4);
    EXPECT_NEAR(heardA(model.world.speakers), -45.0, 0.2);
    // Back to the count taken before the send was added: what the send needed is gone, and the
    // tap's own aggregate remains.
    EXPECT_EQ(model.world.aggregateCount(), aggregates);

    // The button that engaged the mix also ends it.
    view->header()->engageButton()->click();
    EXPECT_FALSE(chain().isEngaged());
}

TEST_F(StripsRoad, ATrimPickedFromMainsFXTurnsItDown)
{
    show();
    addAAndEngage();
    // The baseline for the final check, which compares two readings and so does not depend on A's
    // absolute level.
    const double before = heardA(model.world.speakers);

    // Cancel adds nothing.
    destination(kMain)->fxButton()->click();
    ASSERT_TRUE(view->pluginSheet());
    view->pluginSheet()->cancelButton()->click();
    // The cancelled sheet goes away only once pending events have run, so the check for its
    // absence follows this.
    settle();
    EXPECT_FALSE(view->pluginSheet());
    EXPECT_TRUE(chain().destination(kMain)->chain.isEmpty());

    destination(kMain)->fxButton()->click();
    PluginPickerSheet* sheet = view->pluginSheet();
    ASSERT_TRUE(sheet);
    model.lastCatalog()->finish();
    // Stays -1 when no entry matches, and the assertion below then stops the test before a bad
    // index reaches pick().
    int trim = -1;
    for (std::size_t i = 0; i < sheet->shown().size(); ++i)
        if (sheet->shown()[i].name == QStringLiteral("Trim"))
            trim = static_cast<int>(i);
    ASSERT_GE(trim, 0);
    sheet->pick(trim);
    settle();
    EXPECT_FALSE(view->pluginSheet()); // shut by the pick
    EXPECT_FALSE(view->pluginTarget());
    // The sheet closes before the plug-in has finished loading. The slot list and the loaded unit
    // are read only once the chain is no longer busy.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    const auto inserts = chain().destination(kMain)->chain.slotList();
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(destination(kMain)->insertRow(0)->content().label, QStringLiteral("Trim"));

    const auto unit = chain().loadedUnit(inserts[0].id, kMain);
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    model.world.advance(1.0);
    // Turning down by 6 dB makes the later reading smaller, so before minus after is +6.
    EXPECT_NEAR(before - heardA(model.world.speakers), 6.0, 0.1);
    chain().disengage();
}

TEST_F(StripsRoad, RecFromAStripTakesThatSourceAndLeavesAnotherTakeAlone)
{
    const QString a = addA();
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    const QString b = appID(model.world.appB);
    show();
    CaptureController& capture = model.capture();
    // The source the capture must still hold after B's button is pressed.
    const CaptureController::Source sourceA { SourceKind { AppSource { model.world.appA } } };

    source(a)->recButton()->click();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    EXPECT_TRUE(source(a)->recButton()->isOn());
    model.world.advance(0.5);

    // B's REC while A records: nothing changes, and a second press does not stop A's take.
    source(b)->recButton()->click();
    EXPECT_TRUE(capture.isRecording());
    EXPECT_EQ(capture.source(), sourceA);
    EXPECT_TRUE(source(a)->recButton()->isOn());
    EXPECT_FALSE(source(b)->recButton()->isOn());
    source(b)->recButton()->click();
    EXPECT_TRUE(capture.isRecording());

    // A lit REC, probed on screen.
    const QImage shot = view->grab().toImage();
    const QPoint lamp = source(a)->recButton()->mapTo(view.get(), QPoint(4, 4));
    // Widget positions are in logical points and the image is in device pixels, hence the ratio:
    // at 2, the point (4, 4) is pixel (8, 8).
    EXPECT_EQ(QColor(shot.pixel(lamp * shot.devicePixelRatio())), Tivane::bad);
    const QPoint dark = source(b)->recButton()->mapTo(view.get(), QPoint(4, 4));
    EXPECT_EQ(QColor(shot.pixel(dark * shot.devicePixelRatio())), Tivane::bg);

    model.world.advance(1.0);
    source(a)->recButton()->click();
    ASSERT_FALSE(capture.isRecording());
    ASSERT_TRUE(capture.lastRecording());
    const auto decoded = decodeWithSox(capture.lastRecording()->url.toLocalFile());
    ASSERT_TRUE(decoded);
    const auto left = channel(*decoded, 2, 0);
    // The take ran for 0.5 s and then 1.0 s, about 72000 frames at 48 kHz. One restarted by B's
    // press would hold only the last 48000 and fail here.
    ASSERT_GT(left.size(), 48000u);
    EXPECT_NEAR(
        toneAmplitude(left, MixWorld::kSampleRate, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.02);
    EXPECT_LT(toneAmplitude(left, MixWorld::kSampleRate, MixWorld::kFrequencyB), 0.005) << "B never got in";
}

TEST_F(StripsRoad, RendersOfAFullMix)
{
    const QString a = addA();
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    const QString b = appID(model.world.appB);
    // A new channel already feeds Main, so this toggle takes the route away.
    chain().toggleRoute(b, kMain); // B goes nowhere: drawn stranded
    chain().addSend();
    chain().addSend();
    chain().setOutputs(
        { QString::fromStdString(MixWorld::usbUID), QString::fromStdString(MixWorld::headphonesUID) },
        QStringLiteral("send.1"));
    chain().toggleRoute(a, QStringLiteral("send.1"));
    // Above unity: 1.5 is about +3.5 dB.
    chain().setGain(a, 1.5f);
    show({}, { 1280, 760 });
    chain().engage();
    model.world.advance(0.5);
    view->setStripFocus(TivaneStripsID::source(a));
    screenshot(QStringLiteral("strips-full-rack.png"));

    // The stranded strip's border: dashed red at 0.45 over the background, so some of its top edge
    // is red and some is not.
    const QImage shot = view->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    const QPoint origin = source(b)->mapTo(view.get(), QPoint(0, 0));
    int reddish = 0;
    int gaps = 0;
    // Samples 124 points along the top edge, leaving out the strip's left end. A solid border
    // would give no gaps and a missing one no red, so the two limits together require dashes.
    for (int x = 14; x < 138; ++x) {
        const QColor c(shot.pixel((origin + QPoint(x, 0)) * ratio));
        if (c.red() > c.green() + 40)
            ++reddish;
        else
            ++gaps;
    }
    EXPECT_GT(reddish, 40);
    EXPECT_GT(gaps, 20);

    // The same running mix is drawn again, so the two pictures differ by layout and not by
    // content.
    view->setStripsLayout(TivaneStripsLayout::tiers);
    screenshot(QStringLiteral("strips-full-tiers.png"));
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
