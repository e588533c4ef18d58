/*
 * Exercises the destination sections of the list: the outputs each mix plays to, its inserts and
 * latency, the plug-in picker and where the keyboard focus goes. Tests act on the child widgets
 * and read the result from model.chain(), or change the chain and the audio world and read the
 * widgets. Loading an effect is asynchronous, so a chain's slots are read once isBusy() has turned
 * false. settleEvents() then lets rows, layout and deferred deletions catch up before geometry or
 * pointers are used.
 */
#include "ui/list/DestinationsSection.h"

#include "app/chain/MixStatusText.h"
#include "app/chain/SilentOutputs.h"
#include "app/view/FigureText.h"
#include "platform/au/BuiltInEffects.h"
#include "support/ScopedLocale.h"
#include "ui/list/InsertsBlock.h"
#include "ui/list/ListViewFixture.h"
#include "ui/list/MixSection.h"
#include "ui/list/OutputPicker.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace olbrix::test {
namespace {

// Adds the steps these tests share: finding an installed effect, loading it into Main, reading
// Main's order and dropping rows on a slot list.
class ListDestinations : public ListViewFixture {
protected:
    DestinationSection* mainSection()
    {
        return view->destinationsSection()->section(MasterChainController::mainID);
    }

    // Finds an effect by its subtype. The code is written as eight hexadecimal digits, filled with
    // zeros and set between colons, as in the ids: 0x1a2b would become ":00001a2b:". The colons
    // keep it from matching a part of some longer number. If nothing matches, the test is marked
    // as failed and gets an empty descriptor, because a fatal assertion cannot be used in a
    // function that returns a value.
    AudioUnitDescriptor installed(au::FourCharCode subtype)
    {
        const QString code = QStringLiteral(":%1:").arg(subtype, 8, 16, QLatin1Char('0'));
        for (const auto& d : AudioUnitCatalog::installedEffects())
            if (d.id.contains(code))
                return d;
        ADD_FAILURE() << "effect not installed";
        return {};
    }

    // Adds the effect to Main and waits for the load, so that several calls in a row give slots in
    // the order of the calls. A timeout ends only this helper; the test goes on with the failure
    // recorded.
    void load(au::FourCharCode subtype)
    {
        model.chain().addPlugin(installed(subtype), MasterChainController::mainID);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    }

    // Reads the chain anew at each call, in slot order, so a result from before a move can be
    // compared with one from after it. It relies on Main existing.
    std::vector<QString> slotNames()
    {
        std::vector<QString> names;
        const auto main = model.chain().destination(MasterChainController::mainID);
        for (const auto& slot : main->chain.slotList())
            names.push_back(slot.name);
        return names;
    }

    // Plays a drag of the rows at the given positions to a point in the list's own coordinates.
    void drop(SlotList* list, const std::set<int>& positions, QPoint at)
    {
        // The events only point to the mime data, so it has to live until both have been
        // delivered.
        std::unique_ptr<QMimeData> mime(SlotList::mimeFor(positions));
        // A drop reaches only the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so whether the list accepted the event can be read on the
        // next line.
        QApplication::sendEvent(list, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        ASSERT_TRUE(event.isAccepted());
        settleEvents();
    }
};

TEST_F(ListDestinations, MainAndSendsHaveTheirSections)
{
    auto& v = show({});
    DestinationSection* main = mainSection();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->nameLabel()->text(), QStringLiteral("Main"));
    EXPECT_EQ(main->symbol()->property("symbol").toString(), QStringLiteral("speaker.wave.2"));
    // Main cannot be removed, so its section has no such button at all.
    EXPECT_FALSE(main->removeButton());
    EXPECT_TRUE(shown(main->inserts()->emptyNote()));
    EXPECT_EQ(
        main->inserts()->emptyNote()->text(), QStringLiteral("No plugins here. Add any effect plug-in."));

    v.destinationsSection()->addSendButton()->click();
    DestinationSection* send = v.destinationsSection()->section(QStringLiteral("send.1"));
    ASSERT_TRUE(send);
    EXPECT_EQ(send->nameLabel()->text(), QStringLiteral("Send 1"));
    EXPECT_EQ(send->symbol()->property("symbol").toString(), QStringLiteral("arrow.up.right.square"));
    ASSERT_TRUE(send->removeButton());
    EXPECT_EQ(send->removeButton()->toolTip(), QStringLiteral("Remove this send"));
    // Adding a send must leave Main's section in place: the same widget is expected, not merely an
    // equal one.
    EXPECT_EQ(mainSection(), main);
    send->removeButton()->click();
    // The button that was clicked belongs to the section that goes away, so events are processed
    // before the section is looked up again.
    settleEvents();
    EXPECT_EQ(model.chain().destinations().size(), 1u);
    EXPECT_FALSE(v.destinationsSection()->section(QStringLiteral("send.1")));
}

TEST_F(ListDestinations, OutputSwitchesKeepTheOrderTheyWereSwitchedOn)
{
    auto& v = show({});
    // A send starts with no outputs (Main starts with the system default).
    model.chain().addSend();
    OutputPicker* picker = v.destinationsSection()->section(QStringLiteral("send.1"))->outputs();
    const auto& w = model.world;
    const QString a = QString::fromStdString(MixWorld::headphonesUID);
    const QString b = QString::fromStdString(MixWorld::speakersUID);
    const QString c = QString::fromStdString(MixWorld::usbUID);
    // A lambda reads the list from the chain at each use; a copy taken once would miss the clicks
    // that follow.
    const auto outputs = [&] { return model.chain().destination(QStringLiteral("send.1"))->outputUIDs; };
    EXPECT_EQ(picker->summary()->property("symbol").toString(), QStringLiteral("speaker.wave.2"));
    EXPECT_EQ(picker->summary()->text(), QStringLiteral("No output — goes nowhere yet."));

    // The order of the clicks is the order of the outputs. After a, b, c, switching b off leaves
    // a, c, and switching it on again appends it, giving a, c, b; it does not return to its old
    // place.
    picker->outputSwitch(w.headphones)->click();
    picker->outputSwitch(w.speakers)->click();
    picker->outputSwitch(w.usb)->click();
    EXPECT_EQ(outputs(), (QStringList { a, b, c }));
    EXPECT_EQ(picker->summary()->property("symbol").toString(), QStringLiteral("rectangle.3.group"));
    picker->outputSwitch(w.speakers)->click();
    EXPECT_EQ(outputs(), (QStringList { a, c }));
    picker->outputSwitch(w.speakers)->click();
    EXPECT_EQ(outputs(), (QStringList { a, c, b }));
    EXPECT_TRUE(picker->outputSwitch(w.usb)->isChecked());
    EXPECT_EQ(picker->summary()->text(), model.chain().outputSummary(QStringLiteral("send.1")));
}

// Main's one output unplugged: it says it goes nowhere; a source whose program quit says it is not
// running. Both come back with what they follow.
TEST_F(ListDestinations, AnUnpluggedOutputAndAQuitProgramAreShown)
{
    auto& v = show({});
    // The USB interface becomes Main's only output, so that unplugging it leaves nothing to play
    // to.
    model.chain().setOutputs({ QString::fromStdString(MixWorld::usbUID) }, MasterChainController::mainID);
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("App A"));
    const QString a = QStringLiteral("app.%1").arg(model.world.appA);
    settleEvents();
    OutputPicker* picker = mainSection()->outputs();
    EXPECT_EQ(picker->summary()->text(), QStringLiteral("1 output — playing direct, no aggregate."));
    // The plain gain text is the starting point; the quit program only adds "not running" after
    // it.
    EXPECT_EQ(v.mixSection()->row(a)->gainText()->text(), FigureText::gain(1.0f));

    ASSERT_TRUE(model.world.server().removeDevice(model.world.usb));
    ASSERT_TRUE(model.world.server().quitProcess(model.world.appA));
    // The two losses are reported independently, so one wait covers both texts. Events are settled
    // inside the condition because the model may have changed before the widgets show it. If the
    // wait fails, both texts are printed.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        settleEvents();
        return picker->summary()->text() == QStringLiteral("Not connected — goes nowhere")
            && v.mixSection()->row(a)->gainText()->text()
            == FigureText::gain(1.0f) + QStringLiteral(" \u00B7 not running");
    })) << picker->summary()->text().toStdString()
        << " / " << v.mixSection()->row(a)->gainText()->text().toStdString();
    screenshot(QStringLiteral("list-gone.png"));
}

// Engaged, Main's output stops asking for cycles: where its output is shown, it says it plays
// nothing, in the words of the status line.
TEST_F(ListDestinations, AnOutputThatPlaysNothingIsShown)
{
    show({});
    auto& chain = model.chain();
    chain.setOutputs({ QString::fromStdString(MixWorld::usbUID) }, MasterChainController::mainID);
    chain.addChannel(AppSource { model.world.appA }, QStringLiteral("App A"));
    chain.engage();
    // Time moves in steps of a quarter of a second with the meters refreshed after each, so
    // run(1.0) makes four readings and run(3.0) twelve. The silence is noticed from these
    // readings, so a single long advance would not be the same test.
    const auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            model.world.advance(0.25);
            chain.refreshMeters();
        }
        settleEvents();
    };
    run(1.0);
    OutputPicker* picker = mainSection()->outputs();
    // The text while playing is kept, so that the recovery can be checked against exactly what was
    // shown before.
    const QString playing = picker->summary()->text();
    // The device stays connected and the mix stays engaged; only the requests for cycles stop.
    // That makes this a different case from the unplugged output above.
    model.world.server().setDeviceAsksForCycles(model.world.usb, false);
    run(3.0);
    // The expected sentence is built by the same function and with the same limit as the real one,
    // so a change of wording or limit does not break the test.
    const QString silent = MixStatusText::playsNothing(QStringLiteral("Main"), SilentOutputs::kQuietSeconds);
    EXPECT_EQ(chain.statusLine(), silent);
    EXPECT_EQ(picker->summary()->text(), silent);
    model.world.server().setDeviceAsksForCycles(model.world.usb, true);
    run(1.0);
    EXPECT_EQ(picker->summary()->text(), playing);
    chain.disengage();
}

TEST_F(ListDestinations, DraggingTheFirstInsertBelowTheThird)
{
    show({});
    // Three different effects are loaded, so that the order can be told from the names alone.
    load(au::kSubtypeTrim);
    load(au::kSubtypeLimiter);
    load(au::kSubtypeDelay);
    const auto before = slotNames();
    ASSERT_EQ(before.size(), 3u);
    InsertsBlock* inserts = mainSection()->inserts();
    // The rows get their final geometry when events are processed, and the drop points below are
    // computed from it.
    settleEvents();
    const auto inserted = model.chain().destination(MasterChainController::mainID)->chain.slotList();
    SlotRow* third = inserts->row(inserted[2].id);
    ASSERT_TRUE(third);
    EXPECT_EQ(inserts->row(inserted[0].id)->position(), 0);

    // Onto its own place: nothing moves.
    drop(inserts->slotList(), { 0 }, inserts->row(inserted[0].id)->geometry().center() - QPoint(0, 2));
    EXPECT_EQ(slotNames(), before);

    // Just below the third row is the end of the list: 0, 1, 2 with row 0 taken out and put last
    // becomes 1, 2, 0.
    drop(inserts->slotList(), { 0 }, third->geometry().bottomLeft() + QPoint(4, 2));
    EXPECT_EQ(slotNames(), (std::vector<QString> { before[1], before[2], before[0] }));
    // Rows are kept by slot id and renumbered.
    EXPECT_EQ(inserts->row(inserted[0].id)->position(), 2);
    EXPECT_EQ(inserts->row(inserted[1].id)->position(), 0);
}

// The list's detail beside the sidebar at the main window's minimum size (960 points less the
// widest sidebar) and wider: the insert's name and maker show whole.
TEST_F(ListDestinations, AnInsertsNameAndMakerShowWholeAndElideOnlyAtTheirEnd)
{
    show({});
    load(au::kSubtypeParametricEQ);
    const auto slot = model.chain().destination(MasterChainController::mainID)->chain.slotList()[0];
    SlotRow* row = mainSection()->inserts()->row(slot.id);
    ASSERT_TRUE(row);
    for (const int width : { 640, 900 }) {
        SCOPED_TRACE(width);
        view->resize(width, 1100);
        settleEvents();
        // fullText() is what the label was given and text() what it displays, so equal strings
        // mean that nothing was elided. The width is measured too, because a label could display
        // the whole string and still be cut off by its edge.
        EXPECT_EQ(row->nameLabel()->fullText(), slot.name);
        EXPECT_EQ(row->nameLabel()->text(), slot.name);
        EXPECT_FALSE(row->makerLabel()->fullText().isEmpty());
        EXPECT_EQ(row->makerLabel()->text(), row->makerLabel()->fullText());
        // The casts give the braced list one common element type, so the loop can treat both
        // labels alike.
        for (QLabel* label :
            { static_cast<QLabel*>(row->nameLabel()), static_cast<QLabel*>(row->makerLabel()) })
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
    }
    // Narrower than its text, such a label keeps the beginning and is cut at its end.
    ElidedLabel squeezed(nullptr, Qt::ElideRight);
    // The label gets half the width its text needs before the text is set, so it has to elide.
    squeezed.resize(squeezed.fontMetrics().horizontalAdvance(slot.name) / 2, squeezed.sizeHint().height());
    squeezed.setFullText(slot.name);
    EXPECT_TRUE(squeezed.text().endsWith(QStringLiteral("\u2026"))) << squeezed.text().toStdString();
    // chopped(1) takes off the ellipsis, and what is left must begin the name: "abcdef" may become
    // "abc…", but not "…def" or "ab…f".
    EXPECT_TRUE(slot.name.startsWith(squeezed.text().chopped(1))) << squeezed.text().toStdString();
}

TEST_F(ListDestinations, BypassRemoveAndLatency)
{
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    show({});
    InsertsBlock* inserts = mainSection()->inserts();
    EXPECT_FALSE(shown(inserts->latency())); // no engine before the first engage
    load(au::kSubtypeTrim);
    const QUuid slot = model.chain().destination(MasterChainController::mainID)->chain.slotList()[0].id;
    SlotRow* row = inserts->row(slot);
    ASSERT_TRUE(row);
    // The switch is on when the insert is active, the reverse of isBypassed: switching it off
    // bypasses the slot.
    EXPECT_TRUE(row->bypassSwitch()->isChecked());
    EXPECT_EQ(row->bypassSwitch()->toolTip(), QStringLiteral("Active"));
    row->bypassSwitch()->click();
    EXPECT_TRUE(model.chain().destination(MasterChainController::mainID)->chain.slotList()[0].isBypassed);
    EXPECT_FALSE(row->bypassSwitch()->isChecked());
    EXPECT_EQ(row->bypassSwitch()->toolTip(), QStringLiteral("Bypassed"));
    EXPECT_TRUE(row->nameLabel()->font().strikeOut());
    // The insert is made active again so that the latency below is measured with the trim in the
    // path.
    row->bypassSwitch()->click();
    EXPECT_FALSE(model.chain().destination(MasterChainController::mainID)->chain.slotList()[0].isBypassed);

    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("App A"));
    model.chain().engage();
    ASSERT_TRUE(model.chain().isEngaged());
    // The latency is shown from what the engine reports while it runs, so each check first lets a
    // quarter of a second play, refreshes the meters and settles the view.
    const auto play = [&] {
        model.world.advance(0.25);
        model.chain().refreshMeters();
        settleEvents();
    };
    // What a listener hears once the edge plays on time: the speakers' presentation latency
    // (6 ms), nothing from a trim or the edge's ring; under the 15 ms mark.
    play();
    ASSERT_TRUE(shown(inserts->latency()));
    EXPECT_EQ(inserts->latency()->text(), QStringLiteral("Latency 6.0 ms"));
    EXPECT_FALSE(inserts->latency()->property("overPassMark").toBool());

    row->removeButton()->click();
    settleEvents();
    EXPECT_TRUE(model.chain().destination(MasterChainController::mainID)->chain.isEmpty());
    // The row is looked up by its slot id, since the old pointer must not be used once the events
    // have been processed.
    EXPECT_FALSE(inserts->row(slot));

    // Two look-ahead compressors (5 ms each) take it over the mark.
    load(au::kSubtypeCompressor);
    load(au::kSubtypeCompressor);
    play();
    EXPECT_EQ(inserts->latency()->text(), QStringLiteral("Latency 16.0 ms"));
    EXPECT_TRUE(inserts->latency()->property("overPassMark").toBool());
    model.chain().disengage();
}

TEST_F(ListDestinations, AnInsertsNameAndMakerShowWhole)
{
    show({});
    load(au::kSubtypeCompressor);
    settleEvents();
    const QUuid slot = model.chain().destination(MasterChainController::mainID)->chain.slotList()[0].id;
    SlotRow* row = mainSection()->inserts()->row(slot);
    ASSERT_TRUE(row);
    // The name is compared in full, and the width with the label's size hint, so neither an elided
    // text nor a clipped label passes.
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Look-Ahead Compressor"));
    EXPECT_GE(row->nameLabel()->width(), row->nameLabel()->sizeHint().width());
}

TEST_F(ListDestinations, APickAddsTheEffectToTheDestinationTheSheetWasOpenedFor)
{
    auto& v = show({});
    model.chain().addSend();
    InsertsBlock* sendInserts = v.destinationsSection()->section(QStringLiteral("send.1"))->inserts();
    sendInserts->addPluginButton()->click();
    // The target is set by the click, before anything is picked, and it carries the id of the
    // section whose button was used.
    ASSERT_TRUE(v.pluginTarget());
    EXPECT_EQ(v.pluginTarget()->id, QStringLiteral("send.1"));
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(model.lastCatalog());
    // The fake catalogue answers only when told to; until then there is nothing to pick.
    model.lastCatalog()->finish();
    ASSERT_FALSE(sheet->shown().empty());

    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
    // The row is found by the effect's id. If it is not listed, row stays -1 and the test ends
    // before the pick.
    int row = -1;
    for (std::size_t i = 0; i < sheet->shown().size(); ++i)
        if (sheet->shown()[i].id == trim.id)
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    sheet->pick(row);
    // Closed at once, before the effect has loaded; "Add Plugin" waits for the load everywhere.
    EXPECT_FALSE(v.pluginTarget());
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_TRUE(model.chain().isBusy());
    EXPECT_FALSE(sendInserts->addPluginButton()->isEnabled());
    EXPECT_FALSE(mainSection()->inserts()->addPluginButton()->isEnabled());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    EXPECT_TRUE(sendInserts->addPluginButton()->isEnabled());
    const auto send = model.chain().destination(QStringLiteral("send.1"));
    ASSERT_EQ(send->chain.slotList().size(), 1u);
    // The slot is compared by component id, and Main is checked to be empty: the effect has to be
    // the right one and in the right place.
    EXPECT_EQ(send->chain.slotList()[0].componentID, trim.id);
    EXPECT_TRUE(model.chain().destination(MasterChainController::mainID)->chain.isEmpty());
    settleEvents();
    EXPECT_FALSE(model.lastCatalog()); // the sheet's catalogue went with it
}

TEST_F(ListDestinations, CancelAddsNothing)
{
    auto& v = show({});
    mainSection()->inserts()->addPluginButton()->click();
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    FakeCatalog* catalog = model.lastCatalog();
    sheet->cancelButton()->click();
    EXPECT_FALSE(v.pluginTarget());
    // The target is cleared by the click itself, while the sheet's catalogue is only looked for
    // after the pending events have run.
    settleEvents();
    EXPECT_FALSE(v.pluginSheet());
    // The scan the sheet started ends after it closed: its catalogue is gone with it.
    EXPECT_FALSE(model.lastCatalog());
    (void)catalog;
    EXPECT_FALSE(model.chain().isBusy());
    EXPECT_TRUE(model.chain().destination(MasterChainController::mainID)->chain.isEmpty());
}

} // namespace
} // namespace olbrix::test

namespace olbrix::test {
namespace {

// Each opening is a new presentation, whatever the sheet kept: a new catalogue asked for, shown
// as scanning until it answers, no search, any maker, and a pick goes to the destination it was
// opened for this time.
TEST_F(ListDestinations, AReopenedPickerForgetsItsFiltersAndAddsWhereItWasOpenedThisTime)
{
    auto& v = show({});
    model.chain().addSend();
    settleEvents();
    InsertsBlock* sendInserts = v.destinationsSection()->section(QStringLiteral("send.1"))->inserts();
    sendInserts->addPluginButton()->click();
    PluginPickerSheet* first = v.pluginSheet();
    ASSERT_TRUE(first);
    model.lastCatalog()->finish();
    QTest::keyClicks(first->searchField(), QStringLiteral("trim"));
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The test emits it so that the sheet sees a maker being picked.
    first->makerMenu()->setCurrentIndex(1);
    first->makerMenu()->activated(1);
    first->cancelButton()->click();
    settleEvents();
    ASSERT_FALSE(v.pluginSheet());
    // Taken after the first sheet has closed, so the next opening must add exactly one catalogue
    // to this number.
    const auto catalogues = model.catalogs.size();

    mainSection()->inserts()->addPluginButton()->click();
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(model.catalogs.size(), catalogues + 1);
    // Until the new catalogue answers, the sheet must show no effects, not even those listed the
    // last time.
    EXPECT_TRUE(sheet->isScanning());
    EXPECT_TRUE(sheet->shown().empty());
    EXPECT_TRUE(sheet->searchField()->text().isEmpty());
    EXPECT_EQ(sheet->makerMenu()->currentIndex(), 0);
    model.lastCatalog()->finish();
    EXPECT_FALSE(sheet->isScanning());
    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
    // Inside this test the name stands for the sheet's list and hides the fixture's shown()
    // helper. The row to pick is the distance from the start of this list, so it is found after
    // the catalogue has finished.
    const auto& shown = sheet->shown();
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const auto& d) { return d.id == trim.id; });
    ASSERT_NE(at, shown.end());
    sheet->pick(static_cast<int>(at - shown.begin()));
    EXPECT_FALSE(v.pluginSheet());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->chain.slotList().size(), 1u);
    EXPECT_TRUE(model.chain().destination(QStringLiteral("send.1"))->chain.isEmpty());
}

// From the keyboard alone: the picker opened from Main's "Add Plugin" with Space, an effect
// picked with Return. The load disables every "Add Plugin" for a moment; the focus waits with the
// view and comes back to the button, so the next Space opens the picker again rather than
// removing Send 1 with its plug-in or turning the mix off.
TEST_F(ListDestinations, AfterAKeyboardPickTheFocusIsBackOnTheButtonThatOpenedThePicker)
{
    // QApplication::focusWidget() means something only in an active window, so the view is
    // activated and waited for before any focus is checked.
    auto& v = show({});
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    model.chain().addSend();
    settleEvents();
    const QString send = QStringLiteral("send.1");
    // Main and the send both get an insert, so a Space that landed on the send's removal button
    // would cost a plug-in too.
    load(au::kSubtypeTrim);
    model.chain().addPlugin(installed(au::kSubtypeTrim), send);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    settleEvents();

    QPushButton* add = mainSection()->inserts()->addPluginButton();
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(add->hasFocus());
    QTest::keyClick(add, Qt::Key_Space);
    settleEvents();
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    model.lastCatalog()->finish();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    // The keys go to whatever has the focus in the sheet, as they would for a user: Down reaches
    // an effect and Return picks it. Naming a widget here would hide a sheet that opens with its
    // focus in the wrong place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(v.pluginSheet());
    EXPECT_TRUE(model.chain().isBusy());
    // The sheet's window was the active one, so the view's window is made active again before the
    // focus is judged.
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    settleEvents();
    // True while a Space would do no harm: the focus is neither on the send's removal button nor
    // on a check box such as the engage switch. No focus at all also counts, since a null pointer
    // is neither of them.
    const auto guarded = [&] {
        QWidget* focused = QApplication::focusWidget();
        return focused != v.destinationsSection()->section(send)->removeButton()
            && !qobject_cast<QCheckBox*>(focused);
    };
    EXPECT_TRUE(guarded()); // while the load runs
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    settleEvents();
    // The same button is expected back, so the load must disable and enable it without replacing
    // it.
    EXPECT_EQ(QApplication::focusWidget(), add);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settleEvents();
    EXPECT_TRUE(v.pluginSheet());
    // Still two destinations and a mix that is off: the second Space reached the button and
    // nothing else.
    EXPECT_EQ(model.chain().destinations().size(), 2u);
    EXPECT_FALSE(model.chain().isEngaged());
    v.pluginSheet()->reject();
    settleEvents();
    // The window's own focus widget is asked for, which is known even while the window is not
    // active, so no activation has to be awaited after the sheet closes.
    EXPECT_EQ(v.window()->focusWidget(), add);
}

// A removal control never takes a focus that falls to it when the control that had it goes.
TEST_F(ListDestinations, RemovalControlsTakeNoFocusThatFallsToThem)
{
    auto& v = show({});
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    model.chain().addSend();
    settleEvents();
    QToolButton* remove = v.destinationsSection()->section(QStringLiteral("send.1"))->removeButton();
    ASSERT_TRUE(remove);

    // Tab reaches it as ever.
    remove->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(remove->hasFocus());

    // The control before it goes away while it has the focus: Qt hands the focus on down the
    // chain, which would be the removal control; the view keeps it instead.
    QPushButton* add = mainSection()->inserts()->addPluginButton();
    add->setFocus(Qt::TabFocusReason);
    // Puts the removal button right after the other in the focus chain, so that it is next in line
    // when that one is hidden.
    QWidget::setTabOrder(add, remove);
    add->hide();
    settleEvents();
    EXPECT_NE(QApplication::focusWidget(), remove);
    // If nothing has the focus, the key goes to the view itself, so that keyClick() has a widget
    // to send to in either case. The send must still be there afterwards.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &v, Qt::Key_Space);
    settleEvents();
    EXPECT_EQ(model.chain().destinations().size(), 2u);
}

} // namespace
} // namespace olbrix::test
