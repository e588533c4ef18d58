/*
 * Exercises the strips view as a widget over a live mix. The tests change the chain, the selection
 * or the simulated devices, or click what the strips offer, and read the result from strips,
 * menus, header and footer. Control runs both ways: a click has to reach the chain, and a change
 * in the chain has to show on the strips. The fixture owns the model and the view, so strips are
 * looked up by id after show(), and work put off until after a click, such as deleting a strip,
 * needs settle() before it is checked.
 */
#include "StripsFixture.h"
#include "app/view/FigureText.h"
#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "support/MixIds.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsChip.h"
#include "ui/strips/TivaneStripsFooter.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsNamePlate.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <vector>

namespace olbrix::test {
namespace {

using Strips = StripsFixture;

TEST_F(Strips, AnEmptyMixInTheRackAndInTiers)
{
    auto& v = show();
    ASSERT_TRUE(destination(kMain));
    EXPECT_EQ(v.rowItems(0), (std::vector<QWidget*> { destination(kMain), v.addTile() }));
    EXPECT_FALSE(v.trunk()->isVisibleTo(&v));
    EXPECT_FALSE(v.tierLabel(0)->isVisibleTo(&v));
    EXPECT_TRUE(v.emptyNote()->isVisibleTo(&v));
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain));
    // The note lets clicks through to Main and the add tile beneath it.
    for (QWidget* beneath :
        { static_cast<QWidget*>(destination(kMain)), static_cast<QWidget*>(v.addTile()) }) {
        const QPoint centre = beneath->mapTo(&v, beneath->rect().center());
        // childAt returns the deepest child at the point, which may be a part inside the strip, so
        // an ancestor counts as a hit too. A note that caught the mouse would turn up here
        // instead.
        QWidget* hit = v.childAt(centre);
        EXPECT_TRUE(hit == beneath || beneath->isAncestorOf(hit));
    }
    screenshot(QStringLiteral("strips-empty-rack.png"));

    v.header()->layoutButton(TivaneStripsLayout::tiers)->click();
    EXPECT_EQ(v.stripsLayout(), TivaneStripsLayout::tiers);
    EXPECT_TRUE(v.tierLabel(0)->isVisibleTo(&v));
    EXPECT_EQ(v.tierLabel(0)->text(), QStringLiteral("SOURCES"));
    EXPECT_EQ(v.tierLabel(1)->text(), QStringLiteral("DESTINATIONS"));
    // Tiers split the rack's single row: the add tile stays with the sources in row 0 and Main
    // moves to row 1.
    EXPECT_EQ(v.rowItems(0), (std::vector<QWidget*> { v.addTile() }));
    EXPECT_EQ(v.rowItems(1), (std::vector<QWidget*> { destination(kMain) }));
    EXPECT_FALSE(v.emptyNote()->isVisibleTo(&v));
    v.header()->layoutButton(TivaneStripsLayout::tiers)->click(); // clicking it again keeps tiers
    EXPECT_EQ(v.stripsLayout(), TivaneStripsLayout::tiers);
    EXPECT_TRUE(v.header()->layoutButton(TivaneStripsLayout::tiers)->isChecked());
    screenshot(QStringLiteral("strips-empty-tiers.png"));
}

// The empty mix's note is drawn beside or under the strips, never over them: at the size the view
// gets in a default window and in the main window at its minimum.
TEST_F(Strips, TheEmptyNoteStaysClearOfTheStrips)
{
    for (const QSize size : { QSize(1100, 720), QSize(700, 560), QSize(700, 420), QSize(700, 300) }) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        auto& v = show({}, size);
        ASSERT_TRUE(v.emptyNote()->isVisibleTo(&v));
        // drawnRect is what the note paints, in its own coordinates; the widget itself may lie
        // over the strips. Both sides are mapped to the view before they are compared.
        const QRectF drawn = v.emptyNote()->drawnRect().translated(v.emptyNote()->mapTo(&v, QPoint()));
        for (QWidget* item : v.rowItems(0))
            EXPECT_FALSE(drawn.intersects(QRectF(item->mapTo(&v, QPoint()), QSizeF(item->size()))))
                << item->metaObject()->className();
        // Too short for the note, the strips scroll to its end instead of cutting it.
        QScrollBar* bar = v.stripArea()->verticalScrollBar();
        // Scroll first, map afterwards: the position within the viewport depends on the scroll
        // value, so a rectangle taken earlier would be out of date. Where everything fits, this
        // moves nothing.
        bar->setValue(bar->maximum());
        QWidget* viewport = v.stripArea()->viewport();
        const QRectF end = v.emptyNote()->drawnRect().translated(v.emptyNote()->mapTo(viewport, QPoint()));
        EXPECT_TRUE(QRectF(viewport->rect()).contains(end));
    }
}

TEST_F(Strips, TheAddTileOffersEverySourceAndASendAndMovesNoFocus)
{
    auto& v = show();
    // The expected titles are built from the model's own lists, so the test pins the order of the
    // groups and their dividers, not the particular apps and devices.
    QStringList expected { QStringLiteral("System Mix"), QStringLiteral("---") };
    for (const auto& process : model.railProcesses())
        expected.append(model.displayName(process));
    expected.append(QStringLiteral("---"));
    for (const auto& device : model.inputDevices())
        expected.append(device.name);
    expected << QStringLiteral("---") << QStringLiteral("Add Send");
    EXPECT_EQ(titles(v.addTile()), expected);
    // QMenu merges neighbouring separators by default, which would swallow the divider of an empty
    // group.
    EXPECT_FALSE(v.addTile()->menu()->separatorsCollapsible());

    item(v.addTile(), QStringLiteral("app-a"))->trigger();
    item(v.addTile(), QStringLiteral("System Mix"))->trigger();
    item(v.addTile(), QStringLiteral("System Mix"))->trigger(); // already there: nothing
    item(v.addTile(), QStringLiteral("Line In"))->trigger();
    ASSERT_EQ(chain().channels().size(), 3u);
    EXPECT_EQ(chain().channels()[0].name, QStringLiteral("app-a"));
    EXPECT_EQ(chain().channels()[2].id, QStringLiteral("dev.%1").arg(model.world.lineIn));
    // What is in the mix reads so and cannot be chosen again.
    for (const QString title : { "app-a", "System Mix", "Line In" }) {
        const QAction* added = item(v.addTile(), title);
        ASSERT_TRUE(added) << title.toStdString();
        EXPECT_TRUE(added->isChecked() && !added->isEnabled()) << title.toStdString();
    }
    item(v.addTile(), QStringLiteral("Add Send"))->trigger();
    settle();
    const QString a = appID(model.world.appA);
    EXPECT_EQ(v.rowItems(0),
        (std::vector<QWidget*> { source(a), source(QStringLiteral("sys")), source(chain().channels()[2].id),
            v.trunk(), destination(kMain), destination(QStringLiteral("send.1")), v.addTile() }));
    EXPECT_TRUE(v.trunk()->isVisibleTo(&v));
    EXPECT_FALSE(v.emptyNote()->isVisibleTo(&v));
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain));

    // The trunk's button is a second way to add a send: Main, the send from the menu and this one
    // make 3. Neither way takes the focus from Main.
    v.trunk()->addButton()->click();
    EXPECT_EQ(chain().destinations().size(), 3u);
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain));
}

TEST_F(Strips, TheFocusFollowsTheSelection)
{
    const QString a = addA();
    chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    chain().addSend();
    const QString speakers = QString::fromStdString(MixWorld::speakersUID);
    // The send now shares the speakers with Main, so selecting that output could match either
    // strip.
    chain().setOutputs({ speakers }, QStringLiteral("send.1"));
    auto& v = show({ SourceKind { AppSource { model.world.appA } } });
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::source(a)); // on first showing

    const struct {
        ChannelSelection selection;
        TivaneStripsID focus;
    } steps[] = {
        { { SourceKind { SystemMixSource {} } }, TivaneStripsID::destination(kMain) }, // even as a source
        { { SourceKind { AppSource { model.world.appB } } },
            TivaneStripsID::destination(kMain) }, // not in the mix
        { { ChannelSelection::Output { model.world.speakers } },
            TivaneStripsID::destination(kMain) }, // Main first
        { { SourceKind { AppSource { model.world.appA } } }, TivaneStripsID::source(a) },
        { { ChannelSelection::Output { 9999 } }, TivaneStripsID::source(a) }, // unknown
        { { ChannelSelection::Output { model.world.headphones } },
            TivaneStripsID::source(a) }, // nobody plays there
    };
    // The steps share one view, and each starts from the focus the last one left. The last two
    // therefore expect the app's strip: it was focused just before, and an output without a player
    // does not move the focus.
    for (const auto& step : steps) {
        model.select(step.selection);
        EXPECT_EQ(v.stripFocus(), step.focus) << step.focus.id.toStdString();
    }
    EXPECT_TRUE(source(a)->isSelected());
    EXPECT_FALSE(destination(kMain)->isSelected());
}

// The view's own state starts afresh; the gain a mute keeps is the mix's and stays.
TEST_F(Strips, SwitchingTheStyleAwayAndBackStartsAfresh)
{
    const QString a = addA();
    chain().setGain(a, 0.6f);
    auto& v = show();
    v.setStripsLayout(TivaneStripsLayout::tiers);
    // Muting stores 0.6 in the chain and sets the channel's gain to 0. Nothing of this may be kept
    // in the strip, which is about to be destroyed.
    source(a)->muteButton()->click();
    source(a)->namePlate(); // the strip exists
    EXPECT_EQ(chain().gainBeforeMute(a), 0.6f);
    QTest::mouseClick(source(a), Qt::LeftButton, {}, { 140, 200 });
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::source(a));

    // The old view goes first, then the selection is cleared, so the new view has no selection to
    // take its focus from and shows its defaults.
    view.reset();
    model.select({});
    view = std::make_unique<TivaneStripsView>(model);
    EXPECT_EQ(view->stripsLayout(), TivaneStripsLayout::rack);
    EXPECT_EQ(view->stripFocus(), TivaneStripsID::destination(kMain));
    EXPECT_FALSE(view->pluginTarget());
    view->show();
    QApplication::processEvents();
    // This strip is new and never saw the mute, yet its button brings back 0.6, because the saved
    // gain is in the chain. With none saved it would open at 1.0.
    source(a)->muteButton()->click();
    EXPECT_EQ(chain().channels()[0].gain, 0.6f);
}

TEST_F(Strips, ASourceStripRoutesMutesAndShowsItsGain)
{
    const QString a = addA();
    chain().addSend();
    auto& v = show();
    TivaneStripsSourceStrip* strip = source(a);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->kindText(), QStringLiteral("APP"));
    EXPECT_EQ(strip->routeText(), QStringLiteral("\u21921"));
    EXPECT_EQ(strip->inRow()->content().label, QStringLiteral("pid %1").arg(model.world.pidA));
    EXPECT_EQ(strip->outRow()->content().label, QStringLiteral("Main"));
    EXPECT_EQ(strip->namePlate()->sub(), QStringLiteral("app tap \u00B7 stereo"));
    EXPECT_EQ(strip->toolTip(), QStringLiteral("app-a"));
    EXPECT_EQ(strip->outRow()->toolTip(), QStringLiteral("Where app-a goes"));

    // Row b: focuses the strip and flips the route; again flips it back.
    strip->assignRow(1)->click();
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::source(a));
    EXPECT_TRUE(chain().isRouted(a, QStringLiteral("send.1")));
    EXPECT_EQ(strip->outRow()->content().label, QStringLiteral("Main +1"));
    strip->assignRow(1)->click();
    EXPECT_FALSE(chain().isRouted(a, QStringLiteral("send.1")));
    // Row c is an empty socket: it takes no click of its own.
    EXPECT_TRUE(strip->assignRow(2)->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The OUT menu: every destination, then "Add Send", which routes nothing.
    EXPECT_EQ(titles(strip->outRow()),
        (QStringList { QStringLiteral("Main"), QStringLiteral("Send 1"), QStringLiteral("---"),
            QStringLiteral("Add Send") }));
    EXPECT_TRUE(item(strip->outRow(), QStringLiteral("Main"))->isChecked());
    // Main is ticked, so choosing it takes away the source's only route. That is allowed: the
    // strip raises its alert and counts as stranded.
    item(strip->outRow(), QStringLiteral("Main"))->trigger();
    EXPECT_FALSE(chain().isRouted(a, kMain));
    EXPECT_EQ(strip->routeText(), QStringLiteral("\u2300"));
    EXPECT_EQ(strip->outRow()->content().label, QStringLiteral("unrouted"));
    EXPECT_TRUE(strip->outRow()->content().alert);
    EXPECT_TRUE(strip->isStranded());
    item(strip->outRow(), QStringLiteral("Add Send"))->trigger();
    ASSERT_EQ(chain().destinations().size(), 3u);
    EXPECT_TRUE(chain().channels()[0].destinationIDs.isEmpty());

    // M: a gain of 0.5 is saved and silenced; again restores it and forgets it.
    chain().setGain(a, 0.5f);
    EXPECT_EQ(strip->gainText(), FigureText::level(0.5f));
    // The channel's own gain really becomes 0, so the level text shows silence. The former gain is
    // held apart from it and is gone again after unmuting.
    strip->muteButton()->click();
    EXPECT_EQ(chain().channels()[0].gain, 0.0f);
    EXPECT_EQ(strip->gainText(), FigureText::level(0.0f));
    EXPECT_EQ(strip->openText(), QStringLiteral("MUTED"));
    EXPECT_TRUE(strip->muteButton()->isOn());
    EXPECT_EQ(chain().gainBeforeMute(a), 0.5f);
    strip->muteButton()->click();
    EXPECT_EQ(chain().channels()[0].gain, 0.5f);
    EXPECT_FALSE(chain().gainBeforeMute(a));
    EXPECT_EQ(strip->openText(), QStringLiteral("OPEN"));
    // A fader pulled to the bottom counts as muted; M then opens it at unity.
    chain().setGain(a, 0.0f);
    // This fader was pulled down, not muted, so no earlier gain was saved and unity is the
    // fallback.
    strip->muteButton()->click();
    EXPECT_EQ(chain().channels()[0].gain, 1.0f);
}

TEST_F(Strips, ADestinationStripShowsItsChainOutputsAndRemovesASend)
{
    const QString a = addA();
    chain().addSend();
    auto& v = show();
    TivaneStripsDestinationStrip* main = destination(kMain);
    TivaneStripsDestinationStrip* send = destination(QStringLiteral("send.1"));
    EXPECT_EQ(main->bandText(), QStringLiteral("MAIN"));
    EXPECT_EQ(main->tint(), Tivane::warn);
    EXPECT_FALSE(main->removeButton()->isVisibleTo(main));
    EXPECT_EQ(main->inRow()->content().label, QStringLiteral("1 source"));
    EXPECT_EQ(main->outRow()->content().label, QStringLiteral("Speakers"));
    EXPECT_EQ(main->namePlate()->sub(), QStringLiteral("direct \u00B7 no aggregate"));
    EXPECT_EQ(main->bandLatencyText(), QString()); // no engine yet
    EXPECT_EQ(main->pdcValue()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(main->activeText(), QStringLiteral("0/0 active"));
    EXPECT_EQ(
        main->outRow()->toolTip(), QStringLiteral("Pick more than one and OLBRIX builds the aggregate"));

    EXPECT_EQ(send->bandText(), QStringLiteral("SEND"));
    EXPECT_EQ(send->tint(), Tivane::accentSoft);
    EXPECT_TRUE(send->removeButton()->isVisibleTo(send));
    // A new send starts with neither sources nor outputs. The missing output is what strands it; a
    // send that nothing feeds gets an alert on its IN row.
    EXPECT_EQ(send->inRow()->content().label, QStringLiteral("nothing feeding"));
    EXPECT_TRUE(send->inRow()->content().alert);
    EXPECT_EQ(send->outRow()->content().label, QStringLiteral("no output"));
    EXPECT_TRUE(send->isStranded());
    EXPECT_EQ(send->namePlate()->sub(), QStringLiteral("goes nowhere yet"));

    // The OUT menu lists the visible outputs by name; a second choice goes after the first.
    QStringList outputs;
    for (const auto& device : model.outputDevices())
        outputs.append(device.name);
    EXPECT_EQ(titles(main->outRow()), outputs);
    // Each choice toggles one output in the destination's list. Speakers was there first and stays
    // first when the USB output joins; choosing Speakers again takes it out and leaves the USB
    // one.
    item(main->outRow(), QStringLiteral("USB Interface"))->trigger();
    const QString speakers = QString::fromStdString(MixWorld::speakersUID);
    const QString usb = QString::fromStdString(MixWorld::usbUID);
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { speakers, usb }));
    EXPECT_EQ(main->outRow()->content().label, QStringLiteral("Speakers +1"));
    EXPECT_EQ(main->namePlate()->sub(), QStringLiteral("2 out \u00B7 aggregate"));
    item(main->outRow(), QStringLiteral("Speakers"))->trigger();
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { usb }));

    // Empty insert rows and "+ FX" focus the strip and ask for the picker.
    send->insertRow(1)->click();
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(QStringLiteral("send.1")));
    ASSERT_TRUE(v.pluginTarget());
    EXPECT_EQ(v.pluginTarget()->id, QStringLiteral("send.1"));
    ASSERT_TRUE(v.pluginSheet());
    // Cancelling clears both the target and the sheet once settle() has run, and leaves the chain
    // untouched.
    v.pluginSheet()->cancelButton()->click();
    settle();
    EXPECT_FALSE(v.pluginTarget());
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_TRUE(chain().destination(QStringLiteral("send.1"))->chain.isEmpty());
    main->fxButton()->click();
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain));
    // The focus was on the send, so the button has to move it to its own strip and aim the picker
    // there too.
    EXPECT_EQ(v.pluginTarget()->id, kMain);
    v.pluginSheet()->reject();
    settle();

    // "×" removes the send at once; its strip goes after the click returns.
    QPointer<TivaneStripsDestinationStrip> gone = send;
    send->removeButton()->click();
    EXPECT_EQ(chain().destinations().size(), 1u);
    EXPECT_FALSE(destination(QStringLiteral("send.1")));
    settle();
    EXPECT_FALSE(gone);
    // The pointer to Main's strip from the start still matches, so removing a send does not
    // rebuild the strips that stay.
    EXPECT_EQ(v.rowItems(0), (std::vector<QWidget*> { source(a), v.trunk(), main, v.addTile() }));
}

TEST_F(Strips, TheOutMenuSendsTheListEvenWhenNothingChanged)
{
    addA();
    auto& v = show();
    chain().engage();
    ASSERT_TRUE(chain().isEngaged());
    // Fetched while Speakers is still Main's output. The action keeps its tick through the changes
    // below, so it is out of date by the time it is triggered.
    QAction* speakers = item(destination(kMain)->outRow(), QStringLiteral("Speakers"));
    ASSERT_TRUE(speakers->isChecked());
    // Meanwhile the speakers leave Main, and something else takes the status line.
    const QString usb = QString::fromStdString(MixWorld::usbUID);
    chain().setOutputs({ usb }, kMain);
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    // Makes sure the line speaks of something else by now, so that the text found after the
    // trigger must come from the trigger.
    ASSERT_TRUE(chain().statusLine().startsWith(QStringLiteral("Added")));
    speakers->trigger(); // drawn on: takes the speakers out, which are already out
    // Taking out an absent output leaves the list as it was. The list is sent all the same, and
    // the status line is the evidence.
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { usb }));
    EXPECT_TRUE(chain().statusLine().startsWith(QStringLiteral("Main \u2192 ")))
        << chain().statusLine().toStdString();
    chain().disengage();
    (void)v;
}

// PDC is the inserts' own delay: the largest of any destination in the header, each
// destination's on its strip; the rings and outputs a listener also hears are not in it.
TEST_F(Strips, TheHeaderEngagesAndShowsTheLargestPluginDelay)
{
    addA();
    chain().addSend();
    chain().setOutputs({ QString::fromStdString(MixWorld::usbUID) }, QStringLiteral("send.1"));
    auto& v = show();
    TivaneStripsHeader* header = v.header();
    EXPECT_EQ(header->pdcChip()->value(), QStringLiteral("0.0 ms"));
    EXPECT_EQ(header->engageButton()->text(), QStringLiteral("Engage"));
    EXPECT_EQ(header->engageButton()->toolTip(), QStringLiteral("Run audio through the mix"));

    load(installed(au::kSubtypeLimiter));
    load(installed(au::kSubtypeCompressor), QStringLiteral("send.1"));
    // Reads the delay from the loaded unit, in seconds, and turns it into milliseconds, so the
    // expected texts follow what the effects themselves report. It takes the first slot, which is
    // right while each chain holds a single insert.
    const auto delayOf = [&](const QString& id) {
        const InsertSlot slot = chain().destination(id)->chain.slotList().front();
        return chain().loadedUnit(slot.id, id)->latency() * 1000.0;
    };
    const double mainMs = delayOf(kMain), sendMs = delayOf(QStringLiteral("send.1"));
    // With no delay at all, the comparison below would pass on the 0.0 ms shown before any insert
    // was loaded.
    ASSERT_GT(mainMs, 0.0);
    // The larger delay counts, not the sum: 2 ms on one destination and 5 ms on the other would
    // read 5.0 ms.
    const QString largest = QString::asprintf("%.1f ms", std::max(mainMs, sendMs));
    EXPECT_EQ(header->pdcChip()->value(), largest);

    header->engageButton()->click();
    ASSERT_TRUE(chain().isEngaged()) << chain().statusLine().toStdString();
    EXPECT_EQ(header->pdcChip()->value(), largest) << "the same while the rings run";
    EXPECT_EQ(header->engageButton()->text(), QStringLiteral("Engaged"));
    EXPECT_TRUE(header->engageButton()->isChecked());
    EXPECT_EQ(header->engageButton()->toolTip(), QStringLiteral("Stop running audio through the mix"));
    v.setStripFocus(TivaneStripsID::destination(QStringLiteral("send.1")));
    EXPECT_EQ(
        destination(kMain)->bandLatencyText(), QStringLiteral("\u03A3") + QString::asprintf("%.1f", mainMs));
    EXPECT_EQ(destination(QStringLiteral("send.1"))->pdcValue()->text(), QString::asprintf("%.1f", sendMs));

    // Main, the only destination A feeds, loses its output: engaged, the control says it plays
    // nowhere, and the destination's inspector speaks of no output.
    const QStringList mainOutputs = chain().destination(kMain)->outputUIDs;
    chain().setOutputs({}, kMain);
    EXPECT_EQ(header->engageButton()->text(), QStringLiteral("Engaged \u2014 no output"));
    EXPECT_TRUE(header->engageButton()->isChecked()) << "it keeps its action";
    // The hint has to grow with the longer text. The words are measured in the strips' own font at
    // 11.5, so that they fit as drawn.
    EXPECT_GE(header->engageButton()->sizeHint().width(),
        QFontMetrics(TivaneStripsPaint::font(11.5)).horizontalAdvance(header->engageButton()->text()))
        << "sized to its words";
    // Its dot, as drawn: amber while nothing is heard, green again once Main has its output.
    const auto dot = [header] {
        QAbstractButton* button = header->engageButton();
        // The grabbed image is in device pixels, so the point is scaled: at a ratio of 2 and a
        // height of 30, the point 17 across and halfway down is pixel (34, 30).
        return button->grab().toImage().pixelColor(
            17 * button->devicePixelRatio(), button->height() / 2 * button->devicePixelRatio());
    };
    EXPECT_EQ(dot(), Tivane::warn) << dot().name().toStdString();
    chain().setOutputs(mainOutputs, kMain);
    EXPECT_EQ(header->engageButton()->text(), QStringLiteral("Engaged"));
    EXPECT_EQ(dot(), Tivane::accent) << dot().name().toStdString();

    header->engageButton()->click();
    EXPECT_FALSE(chain().isEngaged());
    EXPECT_EQ(header->engageButton()->text(), QStringLiteral("Engage"));
    EXPECT_FALSE(header->engageButton()->isChecked());
}

TEST_F(Strips, TheFooterCountsAndJudges)
{
    auto& v = show();
    TivaneStripsFooter* footer = v.footer();
    // Main's strip counts even without a source, and as it has an output from the start the
    // verdict below is all clear.
    EXPECT_EQ(footer->stripsText(), QStringLiteral("1 strips"));
    EXPECT_EQ(footer->assignmentsText(), QStringLiteral("0 assignments"));
    EXPECT_EQ(footer->statusText(), QStringLiteral("Idle. Engage to run audio through the mix."));
    EXPECT_EQ(footer->underrunsText(), QString());
    EXPECT_EQ(footer->verdictText(), QStringLiteral("Every strip lands somewhere"));
    EXPECT_EQ(footer->verdictColour(), Tivane::accent);

    const QString a = addA();
    EXPECT_EQ(footer->stripsText(), QStringLiteral("2 strips"));
    EXPECT_EQ(footer->assignmentsText(), QStringLiteral("1 assignment"));

    chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    // New sources arrive routed to Main, so toggling removes the routes. The footer is read
    // straight after the last change with no settle(), so it must update within the change itself.
    chain().toggleRoute(a, kMain);
    chain().toggleRoute(QStringLiteral("sys"), kMain);
    chain().setOutputs({}, kMain);
    EXPECT_EQ(
        footer->verdictText(), QStringLiteral("2 sources unrouted \u00B7 1 destination with no output"));
    EXPECT_EQ(footer->verdictColour(), Tivane::bad);
    EXPECT_TRUE(destination(kMain)->isStranded());
    EXPECT_TRUE(source(a)->isStranded());
}

TEST_F(Strips, UnderrunsShowInTheFooterOnceCounted)
{
    const QString a = addA();
    auto& v = show();
    chain().engage();
    // Lets the engaged mix run before the baseline is taken, so that the rise checked below is
    // measured against a running mix. refreshMeters comes before each reading of the count.
    model.world.advance(0.2);
    chain().refreshMeters();
    const auto before = chain().underruns();
    // An edge from a source that handed over one block and then nothing starves one cycle of
    // Main's device per cycle (before its first block nothing counts: nothing was late).
    const auto starved = chain().routing().addSource(QStringLiteral("dev.99"));
    chain().routing().connect(QStringLiteral("dev.99"), kMain);
    const std::vector<float> block(2 * 1024, 0.0f);
    starved->write(block.data(), 1024);
    starved->write(block.data(), 1024);
    const auto cycles = model.world.server().cycleCount(model.world.speakers);
    // Waits by the device's own cycles, in steps of 1 ms, until 8 more have run, so that the
    // frames written above are used up and the edge runs dry.
    while (model.world.server().cycleCount(model.world.speakers) < cycles + 8)
        model.world.advance(0.001);
    chain().refreshMeters();
    ASSERT_GT(chain().underruns(), before);
    EXPECT_EQ(
        v.footer()->underrunsText(), QString::number(chain().underruns()) + QStringLiteral(" underruns"));
    chain().routing().disconnect(QStringLiteral("dev.99"), kMain);
    chain().disengage();
    (void)a;
}

TEST_F(Strips, PresenceFollowsTheListsAsTheyPublish)
{
    const QString a = addA();
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    const QString line = QStringLiteral("dev.%1").arg(model.world.lineIn);
    chain().addSend();
    const QString send = QStringLiteral("send.1");
    chain().setOutputs({ QString::fromStdString(MixWorld::usbUID) }, send);
    auto& v = show();
    EXPECT_EQ(source(line)->inRow()->content().label, QStringLiteral("2 in"));
    EXPECT_EQ(v.footer()->verdictText(), QStringLiteral("Every strip lands somewhere"));
    EXPECT_EQ(source(line)->namePlate()->sub(), QStringLiteral("built-in"));
    EXPECT_EQ(destination(send)->outRow()->content().label, QStringLiteral("USB Interface"));

    auto& server = model.world.server();
    // The changes are made at the server, not through the model, so the view learns of them only
    // from the published lists.
    server.removeDevice(model.world.usb);
    server.removeDevice(model.world.lineIn);
    server.quitProcess(model.world.appA);
    // The device list may publish the two removals apart: wait for each change the checks read.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        return destination(send)->outRow()->content().label == QStringLiteral("1 offline")
            && source(a)->inRow()->content().label == QStringLiteral("app tap")
            && source(line)->inRow()->content().label == QStringLiteral("hardware in");
    }));
    EXPECT_EQ(source(line)->inRow()->content().label, QStringLiteral("hardware in"));
    // The plate says more than the rule's sub label, which for a missing device is just hardware
    // in: here the strip states that the input is not connected, and that the app is not running.
    EXPECT_EQ(source(line)->namePlate()->sub(), QStringLiteral("not connected"));
    EXPECT_EQ(source(a)->namePlate()->sub(), QStringLiteral("not running"));
    // Its only output unplugged, the send plays nowhere: said as loudly as for no output at all.
    EXPECT_TRUE(destination(send)->isStranded());
    EXPECT_EQ(destination(send)->outRow()->content().tint, Tivane::bad);
    EXPECT_TRUE(destination(send)->outRow()->content().alert);
    // Only the send is named. The vanished app and input keep their routes to Main, so they are
    // not unrouted, and Main still has its speakers.
    EXPECT_EQ(v.footer()->verdictText(), QStringLiteral("1 destination with no output"));
}

} // namespace
} // namespace olbrix::test
