/*
 * Drives the inspector's panels for sources, buses, racks and node looks through their own
 * widgets. A test sets up the mix, shows the canvas and selects a node by an id made of a prefix
 * and the model's id, which yields the panel to work on. Changes then run both ways: from a widget
 * into the mix, or from the mix into the panel's text. After settle() the tests compare the two
 * and, in an engaged mix, also measure what the devices play.
 */
#include "CanvasPanelFixture.h"
#include "app/view/FigureText.h"
#include "support/au/ControlledComponent.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasBusPanel.h"
#include "ui/canvas/panels/TivaneCanvasIdentityPanel.h"
#include "ui/canvas/panels/TivaneCanvasOffGraphPanel.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/canvas/panels/TivaneCanvasRackPanel.h"
#include "ui/canvas/panels/TivaneCanvasSourcePanel.h"
#include "ui/palettes/Tivane.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

namespace olbrix::test {
namespace {

using Source = TivaneCanvasSourcePanel;
using Bus = TivaneCanvasBusPanel;

class CanvasMixPanels : public CanvasPanelFixture { };

TEST_F(CanvasMixPanels, SourceLevelReadsTheGainInDecibels)
{
    const QString a = addA();
    show();
    Source* panel = select<Source>("src." + a);
    ASSERT_TRUE(panel);
    // The gains span the range: 2 is about +6 dB and 0.5 about −6 dB, while 0.0001 and 0.0002 are
    // −80 and about −74 dB, close to silence.
    for (const float gain : { 2.0f, 0.5f, 0.0001f, 0.0002f }) {
        chain().setGain(a, gain);
        settle();
        EXPECT_EQ(panel->levelLabel()->trailing(), FigureText::gain(gain));
        EXPECT_EQ(value(panel->facts(), "Gain"), FigureText::gain(gain));
    }
    // Showing a gain never writes one back.
    EXPECT_EQ(chain().channels()[0].gain, 0.0002f);
}

TEST_F(CanvasMixPanels, TheSlidersEndsGiveExactlySilenceAndTwiceTheLevel)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    show();
    engage();
    Source* panel = select<Source>("src." + a);
    ASSERT_TRUE(panel);
    // The top of the slider has to map to exactly 2.0, as the gain is compared without a
    // tolerance.
    panel->slider()->setValue(panel->slider()->maximum());
    settle();
    EXPECT_EQ(chain().channels()[0].gain, 2.0f);
    run(1.0); // the last half second is past the change
    // The doubled tone reaches about half of full scale, and 20·log10(0.5) is −6.02 dB, inside the
    // tolerance of 0.1.
    EXPECT_NEAR(dBFS(heard(model.world.speakers)), -6.0, 0.1);

    panel->slider()->setFocus();
    // Home takes a slider to its minimum, so the lower end is reached by keyboard. It has to give
    // a true zero, not merely a very small gain.
    QTest::keyClick(panel->slider(), Qt::Key_Home);
    settle();
    EXPECT_EQ(chain().channels()[0].gain, 0.0f);
    EXPECT_EQ(panel->levelLabel()->trailing(), FigureText::gain(0.0f));
    run(1.0);
    EXPECT_LT(heard(model.world.speakers), 0.001);
}

TEST_F(CanvasMixPanels, AGoesToRowRoutesTheSourceThere)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    chain().addSend();
    const QString send = chain().sends().back().id;
    chain().setOutputs({ usbUID() }, send);
    // toggleRoute() flips whatever is there, so the route is checked first. Either way the source
    // starts out feeding nothing.
    if (chain().isRouted(a, MasterChainController::mainID))
        chain().toggleRoute(a, MasterChainController::mainID);
    show();
    engage();
    Source* panel = select<Source>("src." + a);
    ASSERT_TRUE(panel);
    // Main comes first, followed by the send.
    EXPECT_EQ(panel->goesToIDs(), (QStringList { "main", send }));
    EXPECT_EQ(value(panel->facts(), "Feeds"), "0");
    EXPECT_EQ(value(panel->facts(), "Live"), "engaged");
    EXPECT_FALSE(panel->goesTo(send)->isOn());
    // Silence before the click is the baseline: the tone measured at the end can then only come
    // from the new route.
    EXPECT_LT(heard(model.world.usb), 0.005);

    // The route is added while the mix runs. The model, the row, the fact and finally the sound
    // have to agree, without engaging again.
    QTest::mouseClick(panel->goesTo(send), Qt::LeftButton);
    settle();
    EXPECT_TRUE(chain().isRouted(a, send));
    EXPECT_TRUE(panel->goesTo(send)->isOn());
    EXPECT_EQ(value(panel->facts(), "Feeds"), "1");
    run(0.5);
    EXPECT_NEAR(heard(model.world.usb), MixWorld::kToneLevel, 0.03);
}

TEST_F(CanvasMixPanels, RemoveFromMixClearsTheSelection)
{
    const QString a = addA();
    auto& v = show();
    Source* panel = select<Source>("src." + a);
    ASSERT_TRUE(panel);
    // The mix was not engaged here, so the source reads idle in the dim colour.
    EXPECT_EQ(value(panel->facts(), "Live"), "idle");
    EXPECT_EQ(tint(panel->facts(), "Live"), Tivane::dim);
    panel->removeButton()->click();
    settle();
    EXPECT_TRUE(chain().channels().empty());
    EXPECT_FALSE(v.state().selectedID);
    // With the channel gone its node is gone too, and the inspector falls back to the panel for no
    // selected node.
    EXPECT_TRUE(shown<TivaneCanvasOffGraphPanel>());
}

TEST_F(CanvasMixPanels, MainHasNoNameAndAddingASendKeepsTheSelection)
{
    auto& v = show();
    Bus* panel = select<Bus>("bus.main");
    ASSERT_TRUE(panel);
    // Main cannot be renamed, so its panel has no field and the accessor gives null.
    EXPECT_FALSE(panel->nameField());
    EXPECT_EQ(panel->wideButton()->text(), "Add a send");
    panel->wideButton()->click();
    settle();
    EXPECT_EQ(chain().sends().size(), 1u);
    EXPECT_EQ(v.state().selectedID, "bus.main");
    // The same pointer as before: the panel was updated in place when the send appeared, not built
    // anew.
    EXPECT_EQ(panel, shown<Bus>());
    EXPECT_EQ(value(panel->facts(), "At this output"), "0.0 ms"); // no engine before the first engage
}

TEST_F(CanvasMixPanels, TypingANameRenamesAtEveryKeyAndKeepsTheKeys)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    chain().addSend();
    const QString send = chain().sends().back().id;
    auto& v = show();
    engage();
    Bus* panel = select<Bus>("bus." + send);
    ASSERT_TRUE(panel);
    QLineEdit* field = panel->nameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), chain().sends().back().name);
    EXPECT_EQ(panel->wideButton()->text(), "Delete this send");

    field->setFocus();
    // With the old name selected, the first letter replaces it; otherwise the letters would be
    // added to it.
    field->selectAll();
    // Attached after the setup, so adding the send and setting outputs are not counted. Five
    // letters give five signals.
    QSignalSpy renames(&chain(), &MasterChainController::destinationsChanged);
    for (const QChar letter : QStringLiteral("Drums")) {
        QTest::keyClick(field, letter.toLatin1());
        // Settling inside the loop lets the canvas react to each rename. A panel rebuilt at that
        // moment would lose the focus and the letters still to come.
        settle();
        EXPECT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(renames.count(), 5);
    EXPECT_EQ(chain().destination(send)->name, "Drums");
    EXPECT_EQ(field->text(), "Drums");

    // Space and Backspace are the field's: the mix stays engaged and the send stays.
    key(Qt::Key_Space);
    EXPECT_EQ(chain().destination(send)->name, "Drums ");
    // Backspace takes off the space just typed, and Delete at the end of the text has nothing to
    // remove, so the name is "Drums" again.
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_TRUE(chain().isEngaged());
    // Asserted before the dereference: had a key reached the canvas and deleted the send, this
    // lookup would give null.
    ASSERT_TRUE(chain().destination(send));
    EXPECT_EQ(chain().destination(send)->name, "Drums");
    EXPECT_EQ(v.state().selectedID, "bus." + send);
}

TEST_F(CanvasMixPanels, OutputRowsAppendInTheOrderChosen)
{
    chain().addSend();
    const QString send = chain().sends().back().id;
    show();
    Bus* panel = select<Bus>("bus." + send);
    ASSERT_TRUE(panel);
    // A failed ASSERT leaves only this lambda, not the whole test.
    const auto click = [&](hal::ObjectID device) {
        ASSERT_TRUE(panel->outputRow(device));
        QTest::mouseClick(panel->outputRow(device), Qt::LeftButton);
        settle();
    };
    // Traced through: USB, then USB and phones, then the third click takes USB out and leaves the
    // phones. A fourth click puts USB back at the end and not in its former first place.
    click(model.world.usb);
    click(model.world.headphones);
    click(model.world.usb);
    EXPECT_EQ(chain().destination(send)->outputUIDs, QStringList { phonesUID() });
    click(model.world.usb);
    EXPECT_EQ(chain().destination(send)->outputUIDs, (QStringList { phonesUID(), usbUID() }));
    EXPECT_TRUE(panel->outputRow(model.world.usb)->isOn());
    EXPECT_FALSE(panel->outputRow(model.world.speakers)->isOn());
    EXPECT_EQ(panel->summary()->text(), chain().outputSummary(send));
}

TEST_F(CanvasMixPanels, TheSystemDefaultButtonTurnsItOnThenGoes)
{
    chain().addSend();
    const QString send = chain().sends().back().id;
    show();
    Bus* panel = select<Bus>("bus." + send);
    ASSERT_TRUE(panel);
    // The button is there only while the send does not play to the system default. It is fetched
    // anew at each use because the click makes it disappear.
    ASSERT_TRUE(panel->defaultOutputButton());
    EXPECT_TRUE(panel->defaultOutputButton()->isDashed());
    panel->defaultOutputButton()->click();
    settle();
    // The speakers are the system default in this simulated world.
    EXPECT_EQ(chain().destination(send)->outputUIDs, QStringList { speakersUID() });
    EXPECT_FALSE(panel->defaultOutputButton());
    EXPECT_TRUE(panel->outputRow(model.world.speakers)->isOn());
}

TEST_F(CanvasMixPanels, DeletingASendSilencesItsDevice)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    chain().addSend();
    const QString send = chain().sends().back().id;
    chain().setOutputs({ usbUID() }, send);
    // A new send starts without this source, so one toggle switches the route on.
    chain().toggleRoute(a, send);
    auto& v = show();
    engage();
    // The send has to be audible first, or the silence checked at the end would prove nothing.
    ASSERT_GT(heard(model.world.usb), 0.2);
    Bus* panel = select<Bus>("bus." + send);
    ASSERT_TRUE(panel);
    EXPECT_EQ(value(panel->facts(), "Sources in"), "1");
    panel->wideButton()->click();
    settle();
    EXPECT_FALSE(chain().destination(send));
    EXPECT_FALSE(v.state().selectedID);
    // Lets enough time pass that sound from before the deletion is out of the measurement.
    run(0.5);
    EXPECT_LT(heard(model.world.usb), 0.005);
}

TEST_F(CanvasMixPanels, TheRackWaitsWhileAPluginLoads)
{
    chain().addSend();
    const QString send = chain().sends().back().id;
    show();
    auto* panel = select<TivaneCanvasRackPanel>("rack." + send);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->heading()->text(), "RACK \u2014 0 INSERTS");
    // The latency figure needs an engine, and none exists before the mix is first engaged.
    EXPECT_FALSE(panel->heading()->trailing()); // no engine yet
    EXPECT_TRUE(panel->addButton()->isDashed());
    EXPECT_TRUE(panel->addButton()->isEnabled());

    const au::ComponentDescription held { au::kTypeEffect, au::fourCharCode("held"), au::fourCharCode("Test"),
        0, 0 };
    ControlledComponent component { held, "Held" };
    // Has to come before addPlugin(): the load then stays pending until answerHeld(), which leaves
    // time to look at the busy state.
    component.hold();
    // The id is built from the same type, subtype and manufacturer as the held component, so the
    // request ends up at that component.
    chain().addPlugin(
        AudioUnitDescriptor { AudioUnitDescriptor::componentID(held.type, held.subtype, held.manufacturer),
            QStringLiteral("Held"), QStringLiteral("Test Maker"), QStringLiteral("Effect"), false, true,
            false, QStringLiteral("1.0") },
        send);
    settle();
    ASSERT_TRUE(chain().isBusy());
    EXPECT_FALSE(panel->addButton()->isEnabled());
    // A disabled button swallows the click, so no plug-in sheet may open while the load is
    // pending.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_FALSE(view->pluginSheet());
    // The request arrives through the main queue, so the answer is given only once it has been
    // counted.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
    component.answerHeld();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    settle();
    // The rack made way for the plug-in node.
    EXPECT_TRUE(shown<TivaneCanvasOffGraphPanel>());
}

TEST_F(CanvasMixPanels, ARackShowsItsLatencyOnceItHasAnEngine)
{
    addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    show();
    engage();
    auto* panel = select<TivaneCanvasRackPanel>("rack.main");
    ASSERT_TRUE(panel);
    // Taken from Main's own engine, in seconds, while the heading shows milliseconds: 0.0107 s
    // would be passed on as 10.7. Asserting a figure above zero keeps the comparison from passing
    // on an empty latency.
    const double seconds = chain().routing().destinationEngine("main")->totalLatencySeconds();
    ASSERT_GT(seconds, 0);
    EXPECT_EQ(panel->heading()->trailing(), FigureText::milliseconds(seconds * 1000.0));
}

TEST_F(CanvasMixPanels, EveryLookChangeCountsOnceAndACancelledPhotoNone)
{
    auto& v = show();
    const QString node = "bus.main";
    v.setSelectedID(node);
    settle();
    // The look panel is expected at the front of the list; the cast gives null if another panel
    // stands there.
    auto* look = qobject_cast<TivaneCanvasIdentityPanel*>(v.inspector()->panels().front());
    ASSERT_TRUE(look);
    EXPECT_FALSE(look->clearButton());
    QMenu* menu = look->iconButton()->menu();
    ASSERT_TRUE(menu);
    QList<QAction*> items;
    for (QAction* item : menu->actions())
        if (!item->isSeparator())
            items.append(item);
    // Twenty-five symbols and the reset entry, separators left out. An index into items is
    // therefore also the index of the symbol choice.
    ASSERT_EQ(items.size(), 26);
    EXPECT_EQ(items.front()->text(), "waveform");
    EXPECT_EQ(items.back()->text(), "Reset symbol");

    // One path and then a cancel, used up in that order by the two photo clicks below.
    model.presenter.photoAnswers = { QStringLiteral("/photos/desk.jpg"), std::nullopt };
    int epoch = v.state().lookEpoch;
    // Measures one change at a time: the baseline moves forward after each call, so "by" is the
    // step for that change alone and not a running total.
    const auto counts = [&](const std::function<void()>& change, int by) {
        change();
        settle();
        EXPECT_EQ(v.state().lookEpoch, epoch + by);
        epoch = v.state().lookEpoch;
    };
    counts([&] { items[20]->trigger(); }, 1); // heart.fill
    EXPECT_EQ(TivaneCanvasCustomize::symbol(node), "heart.fill");
    counts([&] { look->photoButton()->click(); }, 1);
    EXPECT_TRUE(TivaneCanvasCustomize::photoURL(node));
    counts([&] { look->photoButton()->click(); }, 0); // cancelled
    // Resetting counts as a change because a symbol was set at this point.
    counts([&] { items.back()->trigger(); }, 1);
    // Reset symbol keeps the photo, and with it the clear button.
    EXPECT_FALSE(TivaneCanvasCustomize::symbol(node));
    EXPECT_TRUE(TivaneCanvasCustomize::photoURL(node));
    ASSERT_TRUE(look->clearButton());
    counts([&] { look->clearButton()->click(); }, 1);
    EXPECT_FALSE(TivaneCanvasCustomize::photoURL(node));
    EXPECT_FALSE(look->clearButton());
    // The cancelled chooser was still shown, so it is counted here although it left the look
    // alone.
    EXPECT_EQ(model.presenter.photoChoosersShown, 2);
}

} // namespace
} // namespace olbrix::test
