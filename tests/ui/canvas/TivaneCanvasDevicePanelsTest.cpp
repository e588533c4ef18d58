/*
 * Drives the canvas inspector's panels over a test audio world and checks both directions: the
 * panels show the state of the chain, and their controls change it. A typical test sets outputs,
 * sends or inserts, calls show, selects a node by its ID to get the panel, works a control, calls
 * settle and then reads the chain and the panel again. Tests that measure sound also call engage,
 * and run where time has to pass, before they read a level with heard. Where a device or process
 * goes away, the test pumps the main queue until the inventory has dropped it, and only then
 * settles. A few panels are built directly and refreshed by hand with sync.
 */
#include "CanvasPanelFixture.h"
#include "app/view/FigureText.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/header/TivaneCanvasHeader.h"
#include "ui/canvas/header/TivaneCanvasPill.h"
#include "ui/canvas/panels/TivaneCanvasBusPanel.h"
#include "ui/canvas/panels/TivaneCanvasClockPanel.h"
#include "ui/canvas/panels/TivaneCanvasLevelBar.h"
#include "ui/canvas/panels/TivaneCanvasMeterPanel.h"
#include "ui/canvas/panels/TivaneCanvasOffGraphPanel.h"
#include "ui/canvas/panels/TivaneCanvasOutputPanel.h"
#include "ui/canvas/panels/TivaneCanvasPluginPanel.h"
#include "ui/canvas/panels/TivaneCanvasRecorderPanel.h"
#include "ui/canvas/panels/TivaneCanvasSourcePanel.h"
#include "ui/palettes/Tivane.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QLabel>
#include <QSlider>

namespace olbrix::test {
namespace {

using Output = TivaneCanvasOutputPanel;
using Plugin = TivaneCanvasPluginPanel;

// Adds shortcuts for setting up sends, naming plug-in nodes and reading the insert order. The
// insert order is that of Main's chain only.
class CanvasDevicePanels : public CanvasPanelFixture {
protected:
    // Adds a send, gives it the outputs and returns its ID. The new send is taken from the back of
    // the list, so this relies on addSend appending. The outputs go in as given, duplicates
    // included, which the unpatch test uses.
    QString send(const QStringList& outputs)
    {
        chain().addSend();
        const QString id = chain().sends().back().id;
        chain().setOutputs(outputs, id);
        return id;
    }
    static QString plugNode(const QString& destID, const QUuid& slot)
    {
        // QUuid writes lower case with braces by default, while the node ID has upper case without
        // them. Both changes are needed for the ID to match.
        return "plug." + destID + "." + slot.toString(QUuid::WithoutBraces).toUpper();
    }
    QStringList insertIDs()
    {
        QStringList ids;
        const auto main = chain().destination("main"); // a copy, which the loop must outlive
        for (const auto& slot : main->chain.slotList())
            ids.append(slot.id.toString());
        return ids;
    }
};

TEST_F(CanvasDevicePanels, MainFeedsAnOutputBeforeASendAndAloneNeedsNoSync)
{
    // The speakers are fed by Main and by the send, and Main takes precedence. Main has one
    // output, so there is nothing to keep in sync and the section is missing, although the send
    // has three outputs.
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    const QString s = send({ usbUID(), phonesUID(), speakersUID() });
    show();
    Output* panel = select<Output>("out." + speakersUID());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->fedBy("main")->isOn());
    EXPECT_TRUE(panel->fedBy(s)->isOn());
    EXPECT_EQ(panel->fedBy(s)->detail(), "0 inserts");
    EXPECT_FALSE(panel->hasLiveSync()); // Main plays to it alone
    EXPECT_EQ(value(panel->facts(), "Transport"), model.device(model.world.speakers).transport.displayName());
    EXPECT_EQ(value(panel->facts(), "Sample rate"), FigureText::sampleRate(48000));
}

TEST_F(CanvasDevicePanels, OnlySendsFeedingMeansTheFirstSend)
{
    // Main plays to the USB device only, which leaves the two sends as the feeds of the speakers.
    // Each send has two outputs, so either one is enough for a sync section.
    chain().setOutputs({ usbUID() }, MasterChainController::mainID);
    const QString first = send({ phonesUID(), speakersUID() });
    send({ speakersUID(), usbUID() });
    show();
    Output* panel = select<Output>("out." + speakersUID());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->hasLiveSync());
    EXPECT_EQ(panel->liveSyncLabel()->text(), "LIVE SYNC \u00B7 " + chain().destination(first)->name);
    EXPECT_FALSE(panel->fedBy("main")->isOn());

    // Turning the first send's row off leaves the second feeding the device.
    QTest::mouseClick(panel->fedBy(first), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain().destination(first)->outputUIDs, QStringList { phonesUID() });
    // The first send no longer lists the speakers, so the section passes to the second send and
    // takes its name. The panel itself stays, as the device still has a feed.
    EXPECT_TRUE(panel->liveSyncLabel()->text().endsWith(chain().sends().back().name));
}

TEST_F(CanvasDevicePanels, TheMastersDriftRowIsAlwaysOffAndInert)
{
    chain().setOutputs(
        { usbUID(), speakersUID() }, MasterChainController::mainID); // the speakers are the default
    show();
    Output* panel = select<Output>("out." + speakersUID());
    ASSERT_TRUE(panel && panel->hasLiveSync());
    EXPECT_EQ(panel->driftRow()->detail(), "always off on master");
    EXPECT_FALSE(panel->driftRow()->isOn());
    // The row shows off whatever flag the chain keeps for the master, so the flag is compared
    // before and after the click and not expected to be false.
    const bool before = chain().isDriftEnabled(speakersUID(), "main");
    QTest::mouseClick(panel->driftRow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain().isDriftEnabled(speakersUID(), "main"), before);
    EXPECT_TRUE(panel->clockRow()->isOn()); // the default, with no master chosen
    // The speakers are the clock by default, not by choice, so the row is on and still offers the
    // click. After a choice the detail reads "this device" instead.
    EXPECT_EQ(panel->clockRow()->detail(), "click to make master");

    // A follower's drift row flips.
    panel = select<Output>("out." + usbUID());
    ASSERT_TRUE(panel);
    // The starting flag is read from the chain, so the expected text and state below follow from
    // it and the test does not depend on the default.
    const bool drift = chain().isDriftEnabled(usbUID(), "main");
    EXPECT_EQ(panel->driftRow()->isOn(), drift);
    QTest::mouseClick(panel->driftRow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain().isDriftEnabled(usbUID(), "main"), !drift);
    EXPECT_EQ(panel->driftRow()->detail(), !drift ? "on \u00B7 keeps clocks aligned" : "off");
}

TEST_F(CanvasDevicePanels, APadBeyondTheSlidersReachIsShownNotWritten)
{
    chain().setOutputs({ usbUID(), speakersUID() }, MasterChainController::mainID);
    chain().setOutputDelayMs(400, usbUID(), "main");
    show();
    // The slider stops at its maximum, while the chain holds 400. Writing the slider's value back
    // would lose that number. The second pass comes back to the panel after a visit to the
    // speakers, so a write made while the panel is filled or left would show up in the chain.
    for (int pass = 0; pass < 2; ++pass) {
        Output* panel = select<Output>("out." + usbUID());
        ASSERT_TRUE(panel && panel->hasLiveSync());
        EXPECT_EQ(panel->padLabel()->trailing(), "400 ms");
        EXPECT_EQ(panel->padSlider()->value(), Output::kPadMaxMs);
        EXPECT_EQ(chain().destination("main")->outputDelayMs.at(usbUID()), 400.0);
        select<Output>("out." + speakersUID());
    }
    Output* panel = select<Output>("out." + usbUID());
    // A move of the slider by the user is the case that must write: 120 is within its range, so
    // the chain and the label both take it.
    panel->padSlider()->setValue(120);
    settle();
    EXPECT_EQ(chain().destination("main")->outputDelayMs.at(usbUID()), 120.0);
    EXPECT_EQ(panel->padLabel()->trailing(), "120 ms");
}

TEST_F(CanvasDevicePanels, ARemovedDeviceReadsDashesOnceTheInventoryPublishes)
{
    chain().setOutputs({ usbUID() }, MasterChainController::mainID);
    show();
    Output* panel = select<Output>("out." + usbUID());
    ASSERT_TRUE(panel);
    // Makes sure the fact has a real value first; otherwise the dashes at the end could have been
    // there from the start.
    EXPECT_NE(value(panel->facts(), "Channels"), "\u2014");
    ASSERT_TRUE(model.world.server().removeDevice(model.world.usb));
    // The removal reaches the panels through the inventory, so the test waits until the list has
    // dropped the device. Settling earlier could still show the old facts.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto& all = model.deviceInventory.devices();
        return std::none_of(
            all.begin(), all.end(), [&](const AudioDeviceInfo& d) { return d.uid == usbUID(); });
    }));
    settle();
    ASSERT_EQ(panel, shown<Output>()); // the node stays while Main lists the device
    for (const char* key : { "Transport", "Channels", "Sample rate" })
        EXPECT_EQ(value(panel->facts(), key), "\u2014") << key;
}

TEST_F(CanvasDevicePanels, UnpatchFromEverythingTakesEveryEntryAndSilencesTheDevice)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID(), usbUID() }, MasterChainController::mainID);
    // The send lists the USB device twice on purpose. Removing only the first match would leave
    // one entry and keep the device playing.
    const QString s = send({ usbUID(), usbUID() });
    auto& v = show();
    engage();
    // The device must be heard before the click, or the silence at the end would prove nothing.
    ASSERT_GT(heard(model.world.usb), 0.2);
    Output* panel = select<Output>("out." + usbUID());
    ASSERT_TRUE(panel);
    panel->unpatchButton()->click();
    settle();
    EXPECT_EQ(chain().destination("main")->outputUIDs, QStringList { speakersUID() });
    EXPECT_TRUE(chain().destination(s)->outputUIDs.isEmpty());
    // With its last entry gone the device has no node any more, so the selection has to be cleared
    // with it.
    EXPECT_FALSE(v.state().selectedID);
    run(1.0);
    EXPECT_LT(heard(model.world.usb), 0.005);
}

TEST_F(CanvasDevicePanels, AChosenClockMasterIsTheClockEverywhere)
{
    addA();
    chain().setOutputs({ usbUID(), phonesUID() }, MasterChainController::mainID);
    auto& v = show();
    engage();
    Output* panel = select<Output>("out." + phonesUID());
    ASSERT_TRUE(panel && panel->hasLiveSync());
    // One click sets the preferred clock of Main. The checks that follow read this choice in the
    // status line, the chain, the panel, the header pill and the clock panel. The status line
    // carries the device's UID, the pill and the clock panel its name.
    QTest::mouseClick(panel->clockRow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain().statusLine(), "Clock master \u2192 " + phonesUID());
    EXPECT_EQ(chain().destination("main")->preferredClockUID, phonesUID());
    EXPECT_TRUE(panel->clockRow()->isOn());
    EXPECT_EQ(panel->clockRow()->detail(), "this device");
    EXPECT_EQ(value(panel->facts(), "Clock"), "master");
    EXPECT_EQ(panel->driftRow()->detail(), "always off on master");
    const QString phonesName = model.device(model.world.headphones).name;
    EXPECT_EQ(v.header()->clockPill()->value(), phonesName);

    panel = select<Output>("out." + usbUID());
    ASSERT_TRUE(panel);
    // The USB device comes first in Main's outputs and still follows, because the chosen master
    // outranks the order of the list.
    EXPECT_EQ(value(panel->facts(), "Clock"), "follows master");
    EXPECT_FALSE(panel->clockRow()->isOn());
    auto* clock = select<TivaneCanvasClockPanel>("clk");
    ASSERT_TRUE(clock);
    EXPECT_EQ(value(clock->facts(), "Master"), phonesName);
}

TEST_F(CanvasDevicePanels, ThePluginArrowsFollowThePosition)
{
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    show();
    // A single insert has no neighbour to change places with, so both arrows are disabled.
    const QUuid only = load(installed(au::kSubtypeTrim));
    Plugin* panel = select<Plugin>(plugNode("main", only));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->upButton()->isEnabled());
    EXPECT_FALSE(panel->downButton()->isEnabled());
    EXPECT_EQ(value(panel->facts(), "Slot"), "01");
    // The double negative passes when the button is dashed.
    EXPECT_FALSE(panel->addAfterButton()->isDashed() == false);

    load(installed(au::kSubtypeParametricEQ));
    load(installed(au::kSubtypeLimiter));
    const QStringList abc = insertIDs();
    ASSERT_EQ(abc.size(), 3);
    // Reads the chain on every call, so an index means the current position. The list abc keeps
    // the original order to compare with.
    const auto slotAt = [&](int i) { return chain().destination("main")->chain.slotList()[i].id; };
    struct Case {
        int index;
        bool up;
        bool down;
    };
    // The ends of the chain block one arrow each: index 0 cannot go up, index 2 cannot go down,
    // and index 1 can go both ways.
    for (const Case& c : { Case { 0, false, true }, Case { 1, true, true }, Case { 2, true, false } }) {
        panel = select<Plugin>(plugNode("main", slotAt(c.index)));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->upButton()->isEnabled(), c.up) << c.index;
        EXPECT_EQ(panel->downButton()->isEnabled(), c.down) << c.index;
    }
    panel = select<Plugin>(plugNode("main", slotAt(1)));
    panel->downButton()->click();
    settle();
    EXPECT_EQ(insertIDs(), (QStringList { abc[0], abc[2], abc[1] }));
    // The slot number counts from one with two digits, so the insert now at index 2 reads "03".
    EXPECT_EQ(value(panel->facts(), "Slot"), "03"); // the same panel follows its insert
    EXPECT_FALSE(panel->downButton()->isEnabled());
    // After the first move the order is a, c, b, so index 1 is now c. Moving it up gives c, a, b,
    // which is abc[2], abc[0], abc[1].
    panel = select<Plugin>(plugNode("main", slotAt(1)));
    panel->upButton()->click();
    settle();
    EXPECT_EQ(insertIDs(), (QStringList { abc[2], abc[0], abc[1] }));
}

TEST_F(CanvasDevicePanels, AddAfterAppendsToTheChain)
{
    auto& v = show();
    for (auto subtype : { au::kSubtypeTrim, au::kSubtypeParametricEQ, au::kSubtypeLimiter })
        load(installed(subtype));
    const QUuid first = chain().destination("main")->chain.slotList().front().id;
    Plugin* panel = select<Plugin>(plugNode("main", first));
    ASSERT_TRUE(panel);
    panel->addAfterButton()->click();
    settle();
    ASSERT_TRUE(v.pluginSheet());
    // The sheet is open but its catalog is still loading. Finishing it here gives the sheet the
    // entries that the loop below searches.
    model.lastCatalog()->finish();
    // The entry is found by a part of its ID, as the order of the sheet is not fixed here. A value
    // of -1 means no match, and the assertion then stops the test before pick is called with it.
    int trim = -1;
    for (std::size_t i = 0; i < v.pluginSheet()->shown().size(); ++i)
        if (v.pluginSheet()->shown()[i].id.contains(QStringLiteral(":7472696d:")))
            trim = int(i);
    ASSERT_GE(trim, 0);
    v.pluginSheet()->pick(trim);
    // Picking starts a load that ends later, so the chain is read only once it is no longer busy.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    const auto inserts = chain().destination("main")->chain.slotList();
    ASSERT_EQ(inserts.size(), 4u);
    // Four inserts with the old first one still in front mean that the new one came in behind it.
    EXPECT_EQ(inserts.front().id, first);
}

TEST_F(CanvasDevicePanels, BypassingATrimRestoresTheLevel)
{
    addA();
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    show();
    const QUuid trim = load(installed(au::kSubtypeTrim));
    const auto unit = chain().loadedUnit(trim, "main");
    ASSERT_TRUE(unit);
    // The gain is set on the loaded unit itself, before the engine starts, so the first
    // measurement already has the cut in it.
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    engage();
    run(0.5);
    const double cut = heard(model.world.speakers);
    Plugin* panel = select<Plugin>(plugNode("main", trim));
    ASSERT_TRUE(panel);
    EXPECT_EQ(value(panel->facts(), "State"), "active");
    EXPECT_EQ(panel->bypassButton()->text(), "Bypass");
    panel->bypassButton()->click();
    settle();
    run(1.0);
    // Only the ratio of the two levels counts, so the tone's own level does not matter. A trim of
    // -6 dB leaves about 0.501 of the level; bypassing it makes the signal about 1.995 times as
    // loud, which is 6.0 dB.
    EXPECT_NEAR(dBFS(heard(model.world.speakers) / cut), 6.0, 0.1);
    EXPECT_EQ(value(panel->facts(), "State"), "bypassed");
    EXPECT_EQ(panel->bypassButton()->text(), "Un-bypass");
}

TEST_F(CanvasDevicePanels, PanelsOfSomethingGoneSayItAlone)
{
    auto& v = show();
    // These panels are built directly, because no node exists that could be selected for them. The
    // first names a real destination with an unknown slot, the second a destination that is
    // missing as well, and both must end in the same text.
    TivaneCanvasPluginPanel plugin(v.panelContext(), "main", QUuid::createUuid());
    TivaneCanvasPluginPanel noDestination(v.panelContext(), "send.9", QUuid::createUuid());
    TivaneCanvasSourcePanel source(v.panelContext(), "app.999");
    TivaneCanvasBusPanel bus(v.panelContext(), "send.9");
    const std::vector<std::pair<TivaneCanvasPanel*, QString>> cases {
        { &plugin, "Plug-in gone." },
        { &noDestination, "Plug-in gone." },
        { &source, "This source left the mix." },
        { &bus, "That destination is gone." },
    };
    for (const auto& [panel, text] : cases) {
        // The panels are not part of the inspector, so nothing else refreshes them, and the text
        // is read after this sync.
        panel->sync({});
        EXPECT_EQ(panel->goneText(), text);
    }
}

TEST_F(CanvasDevicePanels, TheClockPanelNamesTheRoute)
{
    auto& v = show();
    // One panel serves all the cases and is synced after each change, so a figure left over from
    // the case before would show.
    TivaneCanvasClockPanel panel(v.panelContext());
    struct Case {
        QStringList outputs;
        QString route;
        QString drift;
    };
    // The number in the route counts the different outputs besides the master. Three devices give
    // "aggregate + 2"; the USB device listed twice plus the headphones are two devices and give
    // "aggregate + 1". The drift count is the same number, as the master itself is not
    // compensated.
    const std::vector<Case> cases {
        { {}, "silent", "0" }, { { usbUID() }, "direct", "0" },
        { { usbUID(), phonesUID(), speakersUID() }, "aggregate + 2", "2" },
        { { usbUID(), phonesUID(), usbUID() }, "aggregate + 1", "1" }, // a double entry counts once
    };
    for (const Case& c : cases) {
        chain().setOutputs(c.outputs, "main");
        settle();
        panel.sync({});
        EXPECT_EQ(value(panel.facts(), "Route"), c.route) << c.outputs.join(',').toStdString();
        EXPECT_EQ(value(panel.facts(), "Drift compensated"), c.drift);
        EXPECT_EQ(value(panel.facts(), "Master"), v.graph().clockLabel);
    }
    EXPECT_EQ(value(panel.facts(), "Sample rate"), FigureText::sampleRate(v.graph().sampleRate));
}

TEST_F(CanvasDevicePanels, WithoutACaptureTheMeterAndRecorderIdle)
{
    show();
    auto* meter = select<TivaneCanvasMeterPanel>("mtr");
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->peakLabel()->trailing(), "idle");
    EXPECT_EQ(meter->bar()->peak(), 0.0);
    auto* recorder = select<TivaneCanvasRecorderPanel>("rec");
    ASSERT_TRUE(recorder);
    EXPECT_EQ(value(recorder->facts(), "State"), "idle");
    EXPECT_EQ(value(recorder->facts(), "Elapsed"), "0.0 s");
    EXPECT_EQ(recorder->recordButton()->text(), "Record this source");
    EXPECT_FALSE(recorder->revealButton());
    EXPECT_FALSE(recorder->statusNote());
    // Looking at the meter and the recorder must not load a capture. Both have to show their idle
    // state without one.
    EXPECT_FALSE(model.loadedCapture());

    TivaneCanvasLevelBar bar;
    // The two peaks bracket the point where the bar changes colour: 0.95 still has the accent and
    // 0.96 already has the warning colour.
    for (const auto& [peak, colour] :
        std::vector<std::pair<double, QColor>> { { 0.95, Tivane::accent }, { 0.96, Tivane::bad } }) {
        bar.setPeak(peak);
        EXPECT_EQ(bar.fillColour(), colour) << peak;
    }
}

TEST_F(CanvasDevicePanels, RecordingFromAnOutputRecordsTheSystemMixAndStopOnlyStops)
{
    // The sidebar holds an output here, which is not itself a source to record, so the recorder
    // falls back to the system mix.
    show(ChannelSelection { ChannelSelection::Output { model.world.speakers } });
    auto* recorder = select<TivaneCanvasRecorderPanel>("rec");
    ASSERT_TRUE(recorder);
    recorder->recordButton()->click();
    settle();
    // The click on the button loads the capture. The reference taken next is used to the end of
    // the test, across the change of the sidebar's selection.
    ASSERT_TRUE(model.loadedCapture());
    CaptureController& capture = *model.loadedCapture();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    EXPECT_EQ(capture.source(), CaptureController::Source { SourceKind { SystemMixSource {} } });
    EXPECT_EQ(value(recorder->facts(), "State"), "recording");
    EXPECT_EQ(recorder->recordButton()->text(), "Stop");
    ASSERT_TRUE(recorder->statusNote());
    EXPECT_EQ(recorder->statusNote()->text(), capture.statusLine());
    run(0.3);

    // Another sidebar source, then "Stop": the take stops, its source as it was.
    model.select(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    settle();
    // The sidebar's change can bring another panel into the inspector, so the recorder is selected
    // again and the old pointer is not used further.
    recorder = select<TivaneCanvasRecorderPanel>("rec");
    ASSERT_TRUE(recorder);
    recorder->recordButton()->click();
    settle();
    EXPECT_FALSE(capture.isRecording());
    EXPECT_EQ(capture.source(), CaptureController::Source { SourceKind { SystemMixSource {} } });
    // The button to reveal a take is missing while idle without a capture and appears once a take
    // has been recorded.
    EXPECT_TRUE(recorder->revealButton());
    EXPECT_EQ(recorder->recordButton()->text(), "Record this source");
}

TEST_F(CanvasDevicePanels, OffTheGraphAnAppIsAddedOnceAndAQuitAppSaysSo)
{
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    // The app is selected in the sidebar but has no channel yet, so no node stands for it and the
    // inspector shows the off-graph panel.
    show(ChannelSelection { SourceKind { AppSource { model.world.appA } } });
    auto* panel = shown<TivaneCanvasOffGraphPanel>();
    ASSERT_TRUE(panel && panel->title());
    EXPECT_EQ(panel->title()->text(), model.displayName(model.process(model.world.appA)));
    EXPECT_EQ(
        panel->detail()->text(), "App \u00B7 pid " + QString::number(model.process(model.world.appA).pid));
    EXPECT_EQ(panel->actionButton()->text(), "Add to the mix");
    panel->actionButton()->click();
    settle();
    ASSERT_EQ(chain().channels().size(), 1u);
    EXPECT_EQ(chain().channels()[0].id, appSourceID());
    engage();
    run(0.5);
    // Checks that the added app is really heard at the tone's level, not only listed as a channel.
    EXPECT_NEAR(heard(model.world.speakers), MixWorld::kToneLevel, 0.03);
    // The panel and its button stay after the app is added. A second click must find the existing
    // channel and add no other.
    panel->actionButton()->click();
    settle();
    EXPECT_EQ(chain().channels().size(), 1u);

    ASSERT_TRUE(model.world.server().quitProcess(model.world.appA));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto& all = model.processInventory.processes();
        return std::none_of(
            all.begin(), all.end(), [&](const AudioProcessInfo& p) { return p.id == model.world.appA; });
    }));
    settle();
    // The panel stays in place when its app quits, but the title gives way to a single note.
    EXPECT_FALSE(panel->title());
    ASSERT_TRUE(panel->aloneNote());
    EXPECT_EQ(panel->aloneNote()->text(), "That app closed.");
}

TEST_F(CanvasDevicePanels, OffTheGraphSendMainHereAppendsOnceAndAGoneDeviceSaysSo)
{
    chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    show(ChannelSelection { ChannelSelection::Output { model.world.usb } });
    auto* panel = shown<TivaneCanvasOffGraphPanel>();
    ASSERT_TRUE(panel && panel->actionButton());
    EXPECT_EQ(panel->actionButton()->text(), "Send Main here");
    EXPECT_TRUE(panel->detail()->text().startsWith("Output \u00B7 "));
    // The two clicks come without a settle between them, so the second arrives before the panel is
    // refreshed. It must still not add the device again: Main ends with the speakers and one entry
    // for the USB device.
    panel->actionButton()->click();
    panel->actionButton()->click();
    settle();
    EXPECT_EQ(chain().destination("main")->outputUIDs, (QStringList { speakersUID(), usbUID() }));

    EXPECT_FALSE(view->state().selectedID); // the panel selects nothing itself

    // The system mix stands for Main's bus; with nothing selected it gets the hint.
    model.select(ChannelSelection { SourceKind { SystemMixSource {} } });
    settle();
    EXPECT_EQ(view->state().selectedID, "bus.main");
    // The sidebar still holds the system mix, and clearing the node alone leads to the hint.
    // Without this step the panel of Main's bus would stay.
    view->setSelectedID(std::nullopt);
    settle();
    panel = shown<TivaneCanvasOffGraphPanel>();
    ASSERT_TRUE(panel && panel->aloneNote());
    EXPECT_TRUE(panel->aloneNote()->text().startsWith("Click any node to edit it"));
    EXPECT_EQ(panel->aloneNote()->tint(), Tivane::accent);

    model.select(ChannelSelection { SourceKind { InputDeviceSource { model.world.lineIn } } });
    settle();
    panel = shown<TivaneCanvasOffGraphPanel>();
    ASSERT_TRUE(panel && panel->title());
    EXPECT_TRUE(panel->detail()->text().startsWith("Input \u00B7 "));
    ASSERT_TRUE(model.world.server().removeDevice(model.world.lineIn));
    // Waits on the device inventory as for an output; the match here is by device ID, not by UID.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto& all = model.deviceInventory.devices();
        return std::none_of(
            all.begin(), all.end(), [&](const AudioDeviceInfo& d) { return d.id == model.world.lineIn; });
    }));
    settle();
    // The panel fetched before the removal is still the one shown, and now carries the note in
    // place of the device's details.
    ASSERT_TRUE(panel->aloneNote());
    EXPECT_EQ(panel->aloneNote()->text(), "That device disconnected.");
}

// The inspector column of each kind of node as a user sees it.
TEST_F(CanvasDevicePanels, KeepsAPictureOfEachPanel)
{
    const QString a = addA();
    chain().setOutputs({ speakersUID(), usbUID() }, MasterChainController::mainID);
    const QString s = send({ phonesUID() });
    chain().toggleRoute(a, s);
    const QUuid trim = load(installed(au::kSubtypeTrim));
    chain().setOutputDelayMs(12, usbUID(), "main");
    // The sidebar selects app B, which this test does not add to the mix. With no node selected,
    // the inspector therefore has an off-graph panel to picture.
    auto& v = show(ChannelSelection { SourceKind { AppSource { model.world.appB } } }, QSize(1280, 900));
    engage();
    // Pairs the name used in the picture's file with the node to select; nullopt clears the
    // selection.
    const std::vector<std::pair<QString, std::optional<QString>>> kinds {
        { "offgraph", std::nullopt },
        { "source", "src." + a },
        { "bus-main", "bus.main" },
        { "bus-send", "bus." + s },
        { "rack", "rack." + s },
        { "plugin", plugNode("main", trim) },
        { "output", "out." + usbUID() },
        { "clock", "clk" },
        { "meter", "mtr" },
        { "recorder", "rec" },
    };
    for (const auto& [name, node] : kinds) {
        v.setSelectedID(node);
        settle();
        // A panel whose subject exists has an empty gone text. This stops the test before it saves
        // a picture of a "gone" note under the name of a working panel.
        ASSERT_EQ(v.inspector()->panels().back()->goneText(), QString()) << name.toStdString();
        // Each level of the new panels' layout asks its parent again on the next pass.
        for (int pass = 0; pass < 10; ++pass)
            QApplication::processEvents();
        const QImage image = v.inspectorColumn()->grab().toImage();
        // The pictures are there to be looked at. The test checks that each one is written, not
        // what it shows.
        EXPECT_TRUE(image.save(artifactPath("canvas-panel-" + name + ".png"))) << name.toStdString();
    }
}

} // namespace
} // namespace olbrix::test
