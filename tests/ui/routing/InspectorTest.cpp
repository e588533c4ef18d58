/*
 * Drives the inspector column through a live routing view, with an emulated audio server behind
 * the model. A test changes the focus, the chain or the server, lets the view catch up, then reads
 * the page's widgets; in the other direction it clicks those widgets and reads the chain and the
 * focus back. The helpers share the fixture's view, model and chain, and each test calls show()
 * before it touches the inspector. Many chain changes are read back at once, while device
 * removals, quitting apps and plug-in loads are waited for by pumping the main queue.
 */
#include "RoutingFixture.h"
#include "app/view/FigureText.h"
#include "audio/AudioUnitCatalog.h"
#include "support/MixIds.h"
#include "support/ScopedLocale.h"
#include "support/au/ControlledComponent.h"
#include "ui/PictureChecks.h"
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasSwitch.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"
#include "ui/routing/inspector/RoutingCanvasDevicePage.h"
#include "ui/routing/inspector/RoutingCanvasInspector.h"
#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"
#include "ui/routing/inspector/RoutingCanvasMixPage.h"
#include "ui/routing/inspector/RoutingCanvasPendingPage.h"
#include "ui/routing/inspector/RoutingCanvasPluginRow.h"
#include "ui/routing/inspector/RoutingCanvasSourcePage.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <functional>

namespace olbrix::test {
namespace {

class DiagramInspector : public RoutingFixture {
protected:
    // The found child is dereferenced without a check, so the view must exist and hold its
    // inspector by the time of the call.
    RoutingCanvasInspector& inspector() const
    {
        return *view->inspector()->findChild<RoutingCanvasInspector*>();
    }
    // Gives an empty string while another page is shown. That lets the waits below poll it again
    // and again until the notice appears, without a null page in between.
    QString missing() const
    {
        return inspector().missingPage() ? inspector().missingPage()->message() : QString();
    }
    static QString row(RoutingCanvasDetailRows* rows, const QString& key)
    {
        for (const auto& [k, v] : rows->shown())
            if (k == key)
                return v;
        return QStringLiteral("<none>");
    }
    // Settles before returning, so the caller can ask the inspector for the new page right away. A
    // page pointer taken before this call belongs to the earlier focus and should be fetched
    // again.
    void focus(const RoutingCanvasFocus& f)
    {
        view->setFocusTo(f);
        settle();
    }
    QString speakers() const { return uid(MixWorld::speakersUID); }
    QString usb() const { return uid(MixWorld::usbUID); }
    // The result is empty when no installed effect has exactly this name; the caller decides
    // whether that ends the test.
    std::optional<AudioUnitDescriptor> installed(const char* name)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects())
            if (d.name == QLatin1String(name))
                return d;
        return std::nullopt;
    }
    // Loading finishes later, on the main queue, so this waits until the chain is no longer busy;
    // two calls in a row therefore load one after the other. A failed ASSERT returns from this
    // helper but does not stop the test that called it.
    void load(const AudioUnitDescriptor& d, const QString& to = kMain)
    {
        chain().addPlugin(d, to);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
        settle();
    }
};

TEST_F(DiagramInspector, AFocusOnSomethingGoneShowsItsNoticeAtOnce)
{
    auto& v = show();
    const QString a = addA();
    chain().addSend();
    focus(RoutingCanvasFocus::source(a));
    ASSERT_TRUE(inspector().sourcePage());
    // The source is removed through the chain, not with the page's own button. In this case the
    // focus keeps pointing at the lost source and the page turns into a notice.
    chain().removeChannel(a);
    settle();
    EXPECT_EQ(missing(), QStringLiteral("That source left the mix."));
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::source(a)); // the focus stays

    focus(RoutingCanvasFocus::mix(kSend));
    ASSERT_TRUE(inspector().mixPage());
    chain().removeSend(kSend);
    settle();
    EXPECT_EQ(missing(), QStringLiteral("That mix is gone."));

    // From here on things vanish in the server, and the news reaches the view by way of the main
    // queue. One settle() might be too early, so the notice is waited for.
    hal::EmulatedServer& server = model.world.server();
    focus(RoutingCanvasFocus::device(usb()));
    ASSERT_TRUE(inspector().devicePage());
    focus(RoutingCanvasFocus::pendingInput(model.world.lineIn));
    ASSERT_TRUE(inspector().pendingPage());
    server.removeDevice(model.world.lineIn);
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return missing() == QStringLiteral("That device disconnected."); }));
    // The notice for the line input has the same words as the one awaited next. Showing the USB
    // device's page first clears it, so the second wait cannot succeed on the old message.
    focus(RoutingCanvasFocus::device(usb()));
    ASSERT_TRUE(inspector().devicePage());
    server.removeDevice(model.world.usb);
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return missing() == QStringLiteral("That device disconnected."); }));

    focus(RoutingCanvasFocus::pendingApp(model.world.appA));
    ASSERT_TRUE(inspector().pendingPage());
    server.quitProcess(model.world.appA);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return missing() == QStringLiteral("That app closed."); }));

    // The way out of a notice: its button leads to the main mix, and the close button of that page
    // then clears the focus, which hides the whole column.
    inspector().missingPage()->showMainButton()->click();
    settle();
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::mix(kMain));
    ASSERT_TRUE(inspector().mixPage());
    inspector().mixPage()->header()->closeButton()->click();
    settle();
    EXPECT_EQ(v.focus(), std::nullopt);
    EXPECT_FALSE(v.inspector()->isVisible());
}

TEST_F(DiagramInspector, SourcePageRoutesSetsGainMutesAndRemoves)
{
    auto& v = show();
    const QString a = addA();
    // A source starts out routed to the main mix, so this one toggle takes its only route away.
    chain().toggleRoute(a, kMain); // routed nowhere
    chain().addSend();
    focus(RoutingCanvasFocus::source(a));
    RoutingCanvasSourcePage* page = inspector().sourcePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("app-a"));
    EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("App"));
    EXPECT_EQ(row(page->details(), QStringLiteral("Mixes")), QStringLiteral("Not routed"));
    EXPECT_EQ(row(page->details(), QStringLiteral("Delay to speakers")), QStringLiteral("0.0 ms"));
    EXPECT_EQ(page->routeRow(kSend)->subtitleLabel()->text(), QStringLiteral("Send"));
    // The same page pointer is read before and after the click, with no settle() in between: the
    // page has to update its rows in place, as part of the click.
    page->routeRow(kSend)->toggle()->click();
    EXPECT_TRUE(chain().isRouted(a, kSend));
    EXPECT_TRUE(page->routeRow(kSend)->isOn());
    // Routed, but no engine runs yet: 0 ms.
    EXPECT_EQ(row(page->details(), QStringLiteral("Mixes")), QStringLiteral("Send 1"));
    EXPECT_EQ(row(page->details(), QStringLiteral("Delay to speakers")), QStringLiteral("0.0 ms"));

    // The slider counts in steps of 0.0001 of gain: 0.0001 is position 1, 1.0 is 10000 and 2.0 is
    // 20000. The first row is muted although its slider is not at 0, because the level already
    // reads as silence.
    const struct {
        float gain;
        bool mute;
        int position;
    } gains[] = { { 0.0001f, true, 1 }, { 1.0f, false, 10000 }, { 2.0f, false, 20000 } };
    for (const auto& g : gains) {
        chain().setGain(a, g.gain);
        EXPECT_EQ(page->level()->text(), FigureText::gain(g.gain));
        EXPECT_EQ(page->muteSwitch()->isChecked(), g.mute);
        EXPECT_EQ(page->slider()->value(), g.position);
    }

    // The user's slider move sets the gain; at 0, un-mute without a kept gain is unity.
    page->slider()->setValue(0);
    EXPECT_EQ(chain().channels()[0].gain, 0.0f);
    EXPECT_TRUE(page->muteSwitch()->isChecked());
    page->muteSwitch()->click();
    EXPECT_EQ(chain().channels()[0].gain, 1.0f);

    // Mute keeps the gain it silenced; un-mute brings it back and keeps it.
    chain().setGain(a, 0.8f);
    // The gain goes to 0 in the chain and 0.8 is kept beside it. The second click restores exactly
    // 0.8, and the kept value is still there afterwards.
    page->muteSwitch()->click();
    EXPECT_EQ(chain().channels()[0].gain, 0.0f);
    EXPECT_TRUE(page->muteSwitch()->isChecked());
    page->muteSwitch()->click();
    EXPECT_EQ(chain().channels()[0].gain, 0.8f);
    EXPECT_EQ(chain().gainBeforeMute(a), 0.8f);
    // While held, the model's changes do not move the slider.
    page->slider()->setSliderDown(true);
    const int held = page->slider()->value();
    chain().setGain(a, 0.5f);
    EXPECT_EQ(page->slider()->value(), held);
    // Let go before the next step, so that the following clicks meet a slider nobody holds.
    page->slider()->setSliderDown(false);

    // Muted once more, so that a kept gain surely exists when the source is removed. It has to go
    // with the source; otherwise it would outlive the channel it belongs to.
    page->muteSwitch()->click();
    ASSERT_TRUE(chain().gainBeforeMute(a));
    // Removing a source from its own page moves the focus on to the main mix, unlike a removal
    // through the chain, which leaves the notice.
    page->removeButton()->click();
    settle();
    EXPECT_TRUE(chain().channels().empty());
    EXPECT_FALSE(chain().gainBeforeMute(a));
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::mix(kMain));
    EXPECT_TRUE(inspector().mixPage());
}

TEST_F(DiagramInspector, PendingPageAddsOrShowsTheSource)
{
    auto& v = show();
    focus(RoutingCanvasFocus::pendingApp(model.world.appA));
    RoutingCanvasPendingPage* page = inspector().pendingPage();
    ASSERT_TRUE(page);
    const AudioProcessInfo& a = model.process(model.world.appA);
    EXPECT_EQ(
        page->header()->subtitleLabel()->text(), QStringLiteral("App \u00B7 pid ") + QString::number(a.pid));
    EXPECT_EQ(row(page->details(), QStringLiteral("Bundle")), a.bundleID.value_or(QStringLiteral("\u2014")));
    EXPECT_EQ(row(page->details(), QStringLiteral("Status")),
        a.isRunningOutput ? QStringLiteral("Playing audio") : QStringLiteral("Silent"));

    // Refused while engaged: the tap cannot be made; the page stays.
    chain().engage();
    // The fault is injected after the mix is engaged, so engaging itself does not run into it and
    // the failure falls on the tap for the new source.
    ASSERT_TRUE(chain().isEngaged());
    hal::FaultRule rule;
    rule.call = hal::Call::createProcessTap;
    rule.status = 42;
    const auto fault = model.world.server().injectFault(rule);
    const std::size_t before = chain().channels().size(); // the engaged mix took the system mix
    page->addButton()->click();
    settle();
    EXPECT_EQ(chain().channels().size(), before);
    EXPECT_TRUE(chain().statusLine().startsWith(QStringLiteral("Could not add")))
        << chain().statusLine().toStdString();
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::pendingApp(model.world.appA));
    ASSERT_TRUE(inspector().pendingPage());
    // With the fault gone and the mix disengaged, the same button on the same focus must now
    // succeed, which shows that the refusal left nothing behind to block it.
    model.world.server().removeFault(fault);
    chain().disengage();

    inspector().pendingPage()->addButton()->click();
    settle();
    // Counted from the size taken after engaging, not from zero, since that mix already held a
    // channel of its own.
    ASSERT_EQ(chain().channels().size(), before + 1);
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::source(appID(model.world.appA)));
    // Again for an app already in the mix: nothing added, its source shown.
    focus(RoutingCanvasFocus::pendingApp(model.world.appA));
    inspector().pendingPage()->addButton()->click();
    settle();
    EXPECT_EQ(chain().channels().size(), before + 1);
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::source(appID(model.world.appA)));

    // The comma in "48,000 Hz" is the group separator of the locale, so the test fixes the locale
    // instead of depending on the machine's.
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    focus(RoutingCanvasFocus::pendingInput(model.world.lineIn));
    ASSERT_TRUE(inspector().pendingPage());
    EXPECT_EQ(row(inspector().pendingPage()->details(), QStringLiteral("Sample rate")),
        QStringLiteral("48,000 Hz"));
}

TEST_F(DiagramInspector, MixPageNamesOutputsPluginsAndRemoval)
{
    auto& v = show();
    focus(RoutingCanvasFocus::mix(kMain));
    // This pointer serves all the output and plug-in steps below, even across settle(). The page
    // must therefore survive changes to the chain and refresh its rows, as long as the focus stays
    // on this mix.
    RoutingCanvasMixPage* page = inspector().mixPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("Main mix \u00B7 0 sources"));
    // The main mix can be neither renamed nor removed, so its page has no such widgets at all and
    // both getters give null.
    EXPECT_FALSE(page->nameField());
    EXPECT_FALSE(page->removeButton());
    EXPECT_TRUE(page->pluginsGroup()->trailingLabel()->isHidden());
    EXPECT_EQ(row(page->details(), QStringLiteral("Plug-in delay")), QStringLiteral("0.0 ms"));

    // Starts from no outputs, so that the order of the clicks can be seen in the chain: speakers
    // first, then USB.
    chain().setOutputs({}, kMain);
    EXPECT_EQ(row(page->details(), QStringLiteral("Outputs")), QStringLiteral("None"));
    page->outputRow(speakers())->toggle()->click();
    page->outputRow(usb())->toggle()->click();
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { speakers(), usb() }));
    EXPECT_EQ(row(page->details(), QStringLiteral("Outputs")), QStringLiteral("2"));
    EXPECT_EQ(page->outputsGroup()->footnoteLabel()->text(), chain().outputSummary(kMain));
    // The USB device is listed twice on purpose. One click to switch it off must drop both
    // entries, or the mix would go on playing there.
    chain().setOutputs({ usb(), speakers(), usb() }, kMain);
    page->outputRow(usb())->toggle()->click();
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, QStringList { speakers() });

    // Plug-ins: moves from the context menu reorder the chain.
    for (const char* name : { "Trim", "Parametric EQ", "Trim" })
        if (auto d = installed(name))
            load(*d);
    // Slots are compared by id because two of the three plug-ins are both called Trim, and a swap
    // of those would not show in the names.
    const auto names = [&] {
        QList<QUuid> n;
        const auto main = chain().destination(kMain);
        for (const auto& slot : main->chain.slotList())
            n.append(slot.id);
        return n;
    };
    const QList<QUuid> abc = names();
    // Stops here when a plug-in was not installed and the loop above skipped it; the steps below
    // index three ids and three rows.
    ASSERT_EQ(abc.size(), 3);
    const auto menuTitles = [](RoutingCanvasPluginRow* r) {
        QStringList t;
        // The menu from makeMenu() is owned by the caller. The titles are copied out before the
        // pointer deletes it.
        if (std::unique_ptr<QMenu> menu { r->makeMenu() })
            for (QAction* a : menu->actions())
                t.append(a->text());
        return t;
    };
    // The first row has no way up and the last no way down, so both menus hold a single action.
    // That is why actions()[0] below means Move Down for row 0 and Move Up for row 2.
    EXPECT_EQ(menuTitles(page->pluginRow(0)), QStringList { QStringLiteral("Move Down") });
    EXPECT_EQ(menuTitles(page->pluginRow(2)), QStringList { QStringLiteral("Move Up") });
    // Calling the three plug-ins a, b, c: row 0 down gives b, a, c, then row 2 up gives b, c, a.
    // The rows must follow the new order at once, as there is no settle() in between. The
    // temporary pointer keeps the menu alive until trigger() has returned.
    std::unique_ptr<QMenu>(page->pluginRow(0)->makeMenu())->actions()[0]->trigger();
    EXPECT_EQ(names(), (QList<QUuid> { abc[1], abc[0], abc[2] }));
    std::unique_ptr<QMenu>(page->pluginRow(2)->makeMenu())->actions()[0]->trigger();
    EXPECT_EQ(names(), (QList<QUuid> { abc[1], abc[2], abc[0] }));
    // The switch shows active, the slot stores bypassed, so one is the reverse of the other. Row 0
    // now holds b, and its name is struck out while it is bypassed.
    page->pluginRow(0)->activeSwitch()->click();
    EXPECT_TRUE(chain().destination(kMain)->chain.slotList()[0].isBypassed);
    EXPECT_FALSE(page->pluginRow(0)->activeSwitch()->isChecked());
    EXPECT_TRUE(page->pluginRow(0)->nameLabel()->font().strikeOut());
    page->pluginRow(0)->removeButton()->click();
    settle();
    EXPECT_EQ(names(), (QList<QUuid> { abc[2], abc[0] }));

    // "Add Plug-in" waits while a load is in flight; else it opens the picker for this mix.
    const au::ComponentDescription held { au::kTypeEffect, au::fourCharCode("held"), au::fourCharCode("Test"),
        0, 0 };
    ControlledComponent component { held, "Held" };
    // Hold comes before addPlugin(), so the load cannot finish before the button's disabled state
    // has been read.
    component.hold();
    chain().addPlugin(
        AudioUnitDescriptor { AudioUnitDescriptor::componentID(held.type, held.subtype, held.manufacturer),
            QStringLiteral("Held"), QStringLiteral("Test Maker"), QStringLiteral("Effect"), false, true,
            false, QStringLiteral("1.0") },
        kMain);
    ASSERT_TRUE(chain().isBusy());
    EXPECT_FALSE(page->addPluginButton()->isEnabled());
    // The request arrives by way of the main queue. It has to be there before it can be answered.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
    component.answerHeld();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    settle();
    EXPECT_TRUE(page->addPluginButton()->isEnabled());
    page->addPluginButton()->click();
    ASSERT_TRUE(v.pluginTarget());
    EXPECT_EQ(v.pluginTarget()->id, kMain);
    // Closes the picker without a choice, so it is out of the way and the chain is unchanged for
    // the steps on the send.
    v.pluginSheet()->reject();
    settle();

    // A send: its name, renamed per keystroke with the focus kept, and its removal.
    const QString a = addA();
    chain().addSend();
    chain().toggleRoute(a, kSend);
    focus(RoutingCanvasFocus::mix(kSend));
    // The focus moved to another mix, so the page is fetched again instead of using the main mix's
    // pointer.
    page = inspector().mixPage();
    ASSERT_TRUE(page && page->nameField());
    EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("Send \u00B7 1 source"));
    EXPECT_EQ(page->nameField()->placeholderText(), QStringLiteral("Send name"));
    // Qt gives a field keyboard focus only in an active window; without this wait hasFocus() below
    // would depend on the desktop.
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    page->nameField()->setFocus();
    // With the old name selected, the first key replaces it and the rest append: R, Ro, Roo, Room.
    // Each key renames the send in the chain, and the refresh that follows must not rebuild the
    // field or reset its text, or later keys would be lost.
    page->nameField()->selectAll();
    QTest::keyClicks(page->nameField(), QStringLiteral("Room"));
    EXPECT_EQ(chain().destination(kSend)->name, QStringLiteral("Room"));
    EXPECT_TRUE(page->nameField()->hasFocus());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Room"));
    page->removeButton()->click();
    settle();
    EXPECT_FALSE(chain().destination(kSend));
    EXPECT_EQ(v.focus(), RoutingCanvasFocus::mix(kMain));
    EXPECT_TRUE(inspector().mixPage());
}

TEST_F(DiagramInspector, DevicePageChoosesTheMixesThatPlayThere)
{
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    auto& v = show();
    chain().addSend();
    focus(RoutingCanvasFocus::device(usb()));
    RoutingCanvasDevicePage* page = inspector().devicePage();
    ASSERT_TRUE(page);
    const AudioDeviceInfo& device = model.device(model.world.usb);
    EXPECT_EQ(page->header()->subtitleLabel()->text(),
        QStringLiteral("Output \u00B7 ") + device.transport.displayName() + QStringLiteral(" \u00B7 ")
            + device.channelSummary());
    // Neither the main mix nor the new send plays to the USB device at the start.
    EXPECT_EQ(row(page->details(), QStringLiteral("Carrying")), QStringLiteral("Nothing"));
    EXPECT_FALSE(page->feedRow(kMain)->isOn());
    EXPECT_FALSE(page->feedRow(kSend)->isOn());
    EXPECT_EQ(row(page->details(), QStringLiteral("UID")), usb());
    EXPECT_EQ(row(page->details(), QStringLiteral("Sample rate")), QStringLiteral("48,000 Hz"));
    // This is the outputs list seen from the device's side: the row names a mix, and its switch
    // adds this device's uid to that mix's outputs.
    page->feedRow(kSend)->toggle()->click();
    EXPECT_EQ(chain().destination(kSend)->outputUIDs, QStringList { usb() });
    EXPECT_TRUE(page->feedRow(kSend)->isOn());
    EXPECT_EQ(row(page->details(), QStringLiteral("Carrying")), QStringLiteral("Send 1"));

    focus(RoutingCanvasFocus::device(speakers()));
    const AudioDeviceInfo& built = model.device(model.world.speakers);
    // The page is fetched from the inspector again, since the focus has moved to the other device.
    EXPECT_EQ(inspector().devicePage()->header()->subtitleLabel()->text(),
        QStringLiteral("Output \u00B7 ") + built.transport.displayName() + QStringLiteral(" \u00B7 ")
            + built.channelSummary());
    Q_UNUSED(v);
}

// What each page's picture shows, read from its widgets: every text whole, nothing over anything
// else, and the values of the thing in focus.
TEST_F(DiagramInspector, RendersOfEachPage)
{
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The mix is filled before show(), so the view is built from a finished mix; the test above it
    // instead changes the mix under an open page.
    const QString a = addA();
    chain().addSend();
    chain().toggleRoute(a, kSend);
    const auto trim = installed("Trim");
    ASSERT_TRUE(trim);
    load(*trim);
    show({}, { 1100, 720 });
    // Takes a null page and gives an empty text, so a missing page shows up as a failed
    // comparison.
    const auto title = [&](RoutingCanvasInspectorPage* page) {
        return page ? page->header()->titleLabel()->text() : QString();
    };
    const auto subtitle = [&](RoutingCanvasInspectorPage* page) {
        return page ? page->header()->subtitleLabel()->text() : QString();
    };
    const struct {
        RoutingCanvasFocus focus;
        const char* name;
        // Returns void, as ASSERT needs. A failed ASSERT leaves this one function, and the loop
        // below still goes on to the next page.
        std::function<void()> values;
    } pages[] = {
        { RoutingCanvasFocus::source(a), "source",
            [&] {
                RoutingCanvasSourcePage* page = inspector().sourcePage();
                ASSERT_TRUE(page);
                EXPECT_EQ(title(page), QStringLiteral("app-a"));
                EXPECT_TRUE(page->routeRow(kMain)->isOn());
                EXPECT_TRUE(page->routeRow(kSend)->isOn());
                EXPECT_EQ(page->level()->text(), FigureText::gain(1.0f));
                EXPECT_EQ(row(page->details(), QStringLiteral("Kind")), QStringLiteral("App"));
                // Both routes are on: the first from adding the source, the second from the toggle
                // above. The names come main mix first.
                EXPECT_EQ(row(page->details(), QStringLiteral("Mixes")), QStringLiteral("Main, Send 1"));
            } },
        { RoutingCanvasFocus::mix(kMain), "main",
            [&] {
                RoutingCanvasMixPage* page = inspector().mixPage();
                ASSERT_TRUE(page);
                EXPECT_EQ(title(page), QStringLiteral("Main"));
                EXPECT_EQ(subtitle(page), QStringLiteral("Main mix \u00B7 1 source"));
                EXPECT_TRUE(page->outputRow(speakers())->isOn());
                EXPECT_FALSE(page->outputRow(usb())->isOn());
                // One plug-in was loaded, so row 0 exists and asking for row 1, past the end,
                // gives null.
                ASSERT_TRUE(page->pluginRow(0));
                EXPECT_EQ(page->pluginRow(0)->nameLabel()->text(), QStringLiteral("Trim"));
                EXPECT_FALSE(page->pluginRow(1));
                EXPECT_EQ(row(page->details(), QStringLiteral("Sources")), QStringLiteral("app-a"));
                EXPECT_EQ(row(page->details(), QStringLiteral("Outputs")), QStringLiteral("1"));
            } },
        { RoutingCanvasFocus::mix(kSend), "send",
            [&] {
                RoutingCanvasMixPage* page = inspector().mixPage();
                ASSERT_TRUE(page);
                EXPECT_EQ(title(page), QStringLiteral("Send 1"));
                ASSERT_TRUE(page->nameField());
                EXPECT_EQ(page->nameField()->text(), QStringLiteral("Send 1"));
                // A new send has neither outputs nor plug-ins; the loaded Trim belongs to the main
                // mix alone.
                EXPECT_FALSE(page->outputRow(speakers())->isOn());
                EXPECT_FALSE(page->pluginRow(0));
                EXPECT_EQ(row(page->details(), QStringLiteral("Outputs")), QStringLiteral("None"));
            } },
        { RoutingCanvasFocus::device(speakers()), "device",
            [&] {
                RoutingCanvasDevicePage* page = inspector().devicePage();
                ASSERT_TRUE(page);
                EXPECT_EQ(title(page), QStringLiteral("Speakers"));
                EXPECT_TRUE(page->feedRow(kMain)->isOn());
                EXPECT_FALSE(page->feedRow(kSend)->isOn());
                EXPECT_EQ(row(page->details(), QStringLiteral("Sample rate")), QStringLiteral("48,000 Hz"));
                EXPECT_EQ(row(page->details(), QStringLiteral("Carrying")), QStringLiteral("Main"));
                EXPECT_EQ(row(page->details(), QStringLiteral("UID")), speakers());
            } },
        { RoutingCanvasFocus::pendingApp(model.world.appB), "pending",
            [&] {
                // This app was never added to the mix, so it is still pending and can be focused
                // as such.
                RoutingCanvasPendingPage* page = inspector().pendingPage();
                ASSERT_TRUE(page);
                EXPECT_EQ(title(page), QStringLiteral("app-b"));
                EXPECT_EQ(subtitle(page), QStringLiteral("App \u00B7 pid %1").arg(model.world.pidB));
                EXPECT_EQ(
                    row(page->details(), QStringLiteral("Process ID")), QString::number(model.world.pidB));
                EXPECT_EQ(
                    row(page->details(), QStringLiteral("Bundle")), QStringLiteral("org.example.app-b"));
                EXPECT_EQ(row(page->details(), QStringLiteral("Status")), QStringLiteral("Playing audio"));
            } },
        { RoutingCanvasFocus::source(QStringLiteral("app.0")), "missing",
            [&] {
                // No channel has the id app.0, so the notice is reached directly, without a source
                // that was there before.
                EXPECT_EQ(missing(), QStringLiteral("That source left the mix."));
                ASSERT_TRUE(inspector().missingPage());
                EXPECT_TRUE(inspector().missingPage()->showMainButton()->isVisible());
            } },
    };
    for (const auto& p : pages) {
        // Adds the page's name to each failure below, since the same lines run for all pages.
        SCOPED_TRACE(p.name);
        focus(p.focus);
        screenshot(QStringLiteral("routing-inspector-") + QLatin1String(p.name) + QStringLiteral(".png"));
        QWidget* column = view->inspector();
        // Both helpers return a list of findings. Comparing with an empty list, rather than
        // testing for emptiness, prints the offending entries when the check fails.
        EXPECT_EQ(cutTexts(column), std::vector<std::string>());
        EXPECT_EQ(overlaps(column), std::vector<std::string>());
        p.values();
    }
}

} // namespace
} // namespace olbrix::test
