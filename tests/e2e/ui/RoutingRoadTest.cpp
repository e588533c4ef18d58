// The routing diagram end to end, by its widgets alone: what the speakers play, and what the
// recorder writes, is measured.
#include "app/capture/CaptureController.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "support/AudioFileProbe.h"
#include "support/HeldTimers.h"
#include "support/MixIds.h"
#include "support/ScopedLocale.h"
#include "support/SignalAnalysis.h"
#include "ui/PictureChecks.h"
#include "ui/routing/RoutingCanvasMixCard.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/RoutingCanvasStatusBar.h"
#include "ui/routing/RoutingFixture.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/routing/blocks/RoutingCanvasPill.h"
#include "ui/widgets/ElidedLabel.h"

#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

namespace olbrix::test {
namespace {

class DiagramRoad : public RoutingFixture {
protected:
    // The C locale writes the decimal mark as a point, which the pattern for the record button's
    // running time relies on: "1.5 s", not "1,5 s".
    const ScopedLocale c { QLocale::c() };

    // The capture controller is named beside the mix run, as a test here records too; that test
    // calls refreshMeter() itself before it reads the button.
    HeldTimers held { &MixRun::staticMetaObject, &CaptureController::staticMetaObject };

    // The level of `frequency` at `device` over the last half second, in dBFS (a full-scale sine
    // reads 0).
    double dbfs(hal::ObjectID device, double frequency)
    {
        // Time moves on first, so the reading reflects a change made just before the call. Silence
        // is floored at 1e-9, or -180 dB, well under the -60 dB that the tests take as not heard.
        model.world.advance(0.6);
        return 20.0 * std::log10(std::max(model.world.toneAt(device, frequency, 0.4), 1e-9));
    }
    RoutingCanvasMixCard* mixCard(const QString& id) const
    {
        // Card keys carry a prefix for their kind: "s:" for a source, "m:" for a mix, "d:" for a
        // device. The result is null if the key's card is not a mix card.
        return dynamic_cast<RoutingCanvasMixCard*>(card(QStringLiteral("m:") + id));
    }
    // Chooses a device in a mix card's output menu.
    void chooseOutput(const QString& mix, const QString& device)
    {
        RoutingCanvasPill* pill = mixCard(mix)->pill();
        // The menu is never really opened here, so the signal is sent by hand; whatever prepares
        // the menu on opening has to run before its actions are read.
        emit pill->aboutToOpen(pill->menu());
        // Matches by the visible text. A name that is not in the menu triggers nothing and raises
        // no failure here, so a caller that depends on the choice should check outputUIDs
        // afterwards.
        for (QAction* action : pill->menu()->actions())
            if (action->text() == device)
                action->trigger();
        settle();
    }
};

TEST_F(DiagramRoad, AnAppAddedFromTheToolbarIsHeardOnceCabledToMainAndRecorded)
{
    // The app is selected but is not yet a channel, so the focus is a pending app. Adding it from
    // the toolbar creates the channel and moves the focus on to the real source.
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
    // Two equal copies in step would add up to about -6 dB, so -12 within 0.1 also rules out A's
    // own output still sounding beside the mix.
    EXPECT_NEAR(heard, -12.0, 0.1);

    // A cable from A's card to the middle of Main's top edge, drawn hot (A is focused).
    const QRectF source = *stage().cardRect(QStringLiteral("s:") + a);
    const QRectF main = *stage().cardRect(QStringLiteral("m:main"));
    const auto wires = stage().wires();
    ASSERT_FALSE(wires.isEmpty());
    // The wire's ends are taken from the card rectangles, bottom centre of the source to top
    // centre of Main, so the check holds wherever the layout puts the cards.
    EXPECT_EQ(wires[0].a, QPointF(source.center().x(), source.bottom()));
    EXPECT_EQ(wires[0].b, QPointF(main.center().x(), main.top()));
    EXPECT_TRUE(wires[0].isHot);

    // Record takes the selected source, whatever the capture had chosen before.
    CaptureController& capture = model.capture();
    // A different source is chosen on purpose, so that the comparison after the click proves the
    // button replaced it with the focused app.
    capture.setSource(CaptureController::TestTone {});
    toolbar().recordButton()->click();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    EXPECT_EQ(capture.source(), CaptureController::Source { SourceKind { AppSource { model.world.appA } } });
    model.world.advance(1.5);
    // Brings the button's text up to date with the 1.5 s just recorded before it is matched
    // against the pattern.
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
    // The decoded samples are interleaved stereo; this takes channel 0 of 2. At 48 kHz, more than
    // 48000 samples is over one second of the 1.5 s take. The level is then compared as a linear
    // amplitude, not in decibels.
    const auto left = channel(*decoded, 2, 0);
    ASSERT_GT(left.size(), 48000u);
    EXPECT_NEAR(
        toneAmplitude(left, MixWorld::kSampleRate, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.02);

    toolbar().engageButton()->click();
    EXPECT_FALSE(chain().isEngaged());
}

// What both pictures show, read from the view: every text whole, nothing over anything else, and the
// mix as it stands.
TEST_F(DiagramRoad, RendersOfBothModes)
{
    const QString a = addA();
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    // A new channel goes to the end of the list, so back() is the line input just added.
    const QString line = chain().channels().back().id;
    chain().addSend();
    chain().setOutputs({ uid(MixWorld::usbUID), uid(MixWorld::headphonesUID) }, kSend);
    // A already feeds Main, so this adds a second route, while the line input stays on Main alone.
    // That gives three of the six cables expected below.
    chain().toggleRoute(a, kSend);
    show(ChannelSelection { SourceKind { AppSource { model.world.appA } } }, { 1280, 900 });
    chain().engage();
    model.world.advance(0.5);
    ASSERT_TRUE(chain().isEngaged());

    // A card for each source, mix and device played to; in the diagram six cables (A to both mixes,
    // the line to Main, Main to the speakers, the send to its two devices), in the mixer row none.
    const QStringList cards { QStringLiteral("s:") + a, QStringLiteral("s:") + line, QStringLiteral("m:main"),
        QStringLiteral("m:") + kSend, QStringLiteral("d:") + uid(MixWorld::speakersUID),
        QStringLiteral("d:") + uid(MixWorld::usbUID), QStringLiteral("d:") + uid(MixWorld::headphonesUID) };
    // Shared by both modes, with the number of cables as the difference. It settles first, so the
    // picture and the rectangles describe the finished layout. A failed ASSERT leaves this lambda
    // only, and the test itself goes on.
    const auto check = [&](const char* name, qsizetype cables) {
        SCOPED_TRACE(name);
        settle();
        screenshot(QString::fromLatin1(name));
        // Compared with an empty list rather than tested for emptiness, so a failure prints the
        // offending texts.
        EXPECT_EQ(cutTexts(view.get()), std::vector<std::string>());
        EXPECT_EQ(overlaps(view.get()), std::vector<std::string>());
        QStringList keys = stage().cardKeys();
        // Both lists are sorted because the check is about which cards exist, not the order in
        // which the stage lists them.
        keys.sort();
        QStringList expected = cards;
        expected.sort();
        EXPECT_EQ(keys, expected);
        const QRectF board(QPointF(0, 0), stage().boardSize());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const std::optional<QRectF> rect = stage().cardRect(cards[i]);
            ASSERT_TRUE(rect) << cards[i].toStdString();
            EXPECT_TRUE(board.contains(*rect)) << cards[i].toStdString();
            // Starting at i + 1 visits each pair once: seven cards make 21 pairs.
            for (qsizetype j = i + 1; j < cards.size(); ++j)
                EXPECT_FALSE(rect->intersects(*stage().cardRect(cards[j])))
                    << cards[i].toStdString() << " / " << cards[j].toStdString();
        }
        EXPECT_EQ(stage().wires().size(), cables);
        EXPECT_EQ(toolbar().summaryLabel()->text(), QStringLiteral("2 mixes \u00B7 2 sources"));
        EXPECT_EQ(view->statusBar()->statusLabel()->fullText(), chain().statusLine());
        EXPECT_EQ(view->statusBar()->countsLabel()->text(),
            QStringLiteral("2 sources \u00B7 2 mixes \u00B7 3 outputs"));
        EXPECT_TRUE(shownTexts(view->inspector()).contains(QStringLiteral("app-a")));
    };
    check("routing-diagram.png", 6);
    // Sources, mixes and devices in three rows, top to bottom.
    const auto top = [&](const QString& key) { return stage().cardRect(key)->top(); };
    // In the list of cards, 0 and 1 are sources, 2 and 3 mixes, 4 to 6 devices; one card stands
    // for each row here.
    EXPECT_LT(top(cards[0]), top(cards[2]));
    EXPECT_LT(top(cards[2]), top(cards[4]));

    toolbar().mixerButton()->click();
    check("routing-mixer.png", 0);
    // The same cards in one row, left to right: sources, mixes, devices.
    for (const QString& key : cards)
        EXPECT_EQ(top(key), top(cards[0])) << key.toStdString();
    // Compares the neighbours where one group meets the next: the line input with Main, then the
    // send with the speakers.
    EXPECT_LT(stage().cardRect(cards[1])->right(), stage().cardRect(cards[2])->left());
    EXPECT_LT(stage().cardRect(cards[3])->right(), stage().cardRect(cards[4])->left());
    chain().disengage();
}

TEST_F(DiagramRoad, ASourceHandleDroppedOnASendIsHeardThereAndMutedEverywhere)
{
    const QString a = addA();
    chain().addSend();
    show();
    chooseOutput(kSend, QStringLiteral("USB Interface"));
    ASSERT_EQ(chain().destination(kSend)->outputUIDs, QStringList({ uid(MixWorld::usbUID) }));
    chain().engage();
    model.world.advance(0.5);
    ASSERT_TRUE(chain().isEngaged());
    EXPECT_NEAR(dbfs(model.world.speakers, MixWorld::kFrequencyA), -12.0, 0.1);
    // The send has a device but no source, so A is heard on Main's speakers and not on the USB
    // interface.
    EXPECT_LT(dbfs(model.world.usb, MixWorld::kFrequencyA), -60.0);

    EXPECT_TRUE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("src:") + a));
    // The drop adds a route and takes none away, so the speakers must keep their level while the
    // USB interface gains the same one.
    EXPECT_NEAR(dbfs(model.world.speakers, MixWorld::kFrequencyA), -12.0, 0.1);
    EXPECT_NEAR(dbfs(model.world.usb, MixWorld::kFrequencyA), -12.0, 0.1);

    // The mute belongs to the source, not to one of its routes, so both devices must fall silent.
    dynamic_cast<RoutingCanvasSourceCard*>(card(QStringLiteral("s:") + a))->muteButton()->click();
    settle();
    EXPECT_LT(dbfs(model.world.speakers, MixWorld::kFrequencyA), -60.0);
    EXPECT_LT(dbfs(model.world.usb, MixWorld::kFrequencyA), -60.0);
    chain().disengage();
}

TEST_F(DiagramRoad, MainsHandleDroppedOnADeviceBuildsTheAggregate)
{
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    chain().addSend();
    show();
    chooseOutput(kSend, QStringLiteral("USB Interface")); // the USB card, fed by nothing
    chain().engage();
    model.world.advance(0.5);
    ASSERT_TRUE(chain().isEngaged());
    EXPECT_LT(dbfs(model.world.usb, MixWorld::kFrequencyB), -60.0);

    // The USB interface is already on the board as the silent send's output, which gives the drop
    // a card to land on. From here Main feeds it along with the speakers.
    EXPECT_TRUE(dropThroughView(QStringLiteral("d:") + uid(MixWorld::usbUID), QStringLiteral("mix:main")));
    EXPECT_EQ(chain().statusLine(),
        QStringLiteral("Main \u2192 2 outputs \u2014 OLBRIX built the aggregate, drift-compensated."));
    EXPECT_NEAR(dbfs(model.world.speakers, MixWorld::kFrequencyB), -12.0, 0.1);
    EXPECT_NEAR(dbfs(model.world.usb, MixWorld::kFrequencyB), -12.0, 0.1);
    chain().disengage();
}

TEST_F(DiagramRoad, BypassFromASlotMenuTakesTheTrimOut)
{
    std::optional<AudioUnitDescriptor> trim;
    // The subtype is matched as eight hexadecimal digits padded with zeros between colons; a value
    // of 0x2a would be looked for as ":0000002a:".
    for (const AudioUnitDescriptor& d : AudioUnitCatalog::installedEffects())
        if (d.id.contains(QStringLiteral(":%1:").arg(au::kSubtypeTrim, 8, 16, QLatin1Char('0'))))
            trim = d;
    ASSERT_TRUE(trim);
    addA();
    show();
    chain().addPlugin(*trim, QStringLiteral("main"));
    // The slot and its loaded unit are read after the chain stops being busy, because addPlugin()
    // completes later.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    settle();
    const auto slot = chain().destination(QStringLiteral("main"))->chain.slotList().front().id;
    const auto unit = chain().loadedUnit(slot, QStringLiteral("main"));
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    chain().engage();
    model.world.advance(0.5);
    ASSERT_TRUE(chain().isEngaged());
    // -12 dB less the trim's 6 is -18. Keeping this reading lets the last check ask for a rise of
    // 6 dB, which is what taking the trim out must give.
    const double trimmed = dbfs(model.world.speakers, MixWorld::kFrequencyA);
    EXPECT_NEAR(trimmed, -18.0, 0.1);

    QMenu* menu = mixCard(QStringLiteral("main"))->slotMenu(0);
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Bypass"))
            action->trigger();
    settle();
    EXPECT_NEAR(dbfs(model.world.speakers, MixWorld::kFrequencyA) - trimmed, 6.0, 0.1);
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
