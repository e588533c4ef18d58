/*
 * Drives the cards of the routing diagram on a live stage over a simulated audio server, and
 * checks both what the cards show and what the mix chain holds afterwards. A test changes the
 * chain, the server or a card by a call, a menu action or a drag, lets the stage catch up with
 * settle(), and then looks the card up again by its key. Changes made on the server arrive later,
 * so those tests pump the main queue until the expected state is published.
 */
#include "RoutingFixture.h"
#include "app/view/FigureText.h"
#include "audio/AudioUnitCatalog.h"
#include "support/MixIds.h"
#include "support/au/ControlledComponent.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasDeviceCard.h"
#include "ui/routing/RoutingCanvasEmptySourceCard.h"
#include "ui/routing/RoutingCanvasMixCard.h"
#include "ui/routing/RoutingCanvasPhoneSpeakerHint.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/routing/blocks/RoutingCanvasFader.h"
#include "ui/routing/blocks/RoutingCanvasHandle.h"
#include "ui/routing/blocks/RoutingCanvasPill.h"
#include "ui/widgets/WidgetStyle.h"

#include <QDrag>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace olbrix::test {
namespace {

class DiagramCards : public RoutingFixture {
protected:
    QString speakers() const { return uid(MixWorld::speakersUID); }
    QString usb() const { return uid(MixWorld::usbUID); }
    QString headphones() const { return uid(MixWorld::headphonesUID); }

    // Stage keys are a kind prefix and an id: "s:" for sources, "m:" for mixes, "d:" for devices.
    // A key without a card, or with a card of another kind, gives null.
    RoutingCanvasSourceCard* source(const QString& id) const
    {
        return dynamic_cast<RoutingCanvasSourceCard*>(card(QStringLiteral("s:") + id));
    }
    RoutingCanvasMixCard* mix(const QString& id) const
    {
        return dynamic_cast<RoutingCanvasMixCard*>(card(QStringLiteral("m:") + id));
    }
    RoutingCanvasDeviceCard* device(const QString& uid) const
    {
        return dynamic_cast<RoutingCanvasDeviceCard*>(card(QStringLiteral("d:") + uid));
    }

    // One drag event sent straight to a card, as the scene would.
    void sceneDrag(QEvent::Type type, RoutingCanvasCard* to, const QString& text)
    {
        // The event only points at the mime data. Both can live on the stack because sendEvent()
        // delivers before it returns.
        QMimeData mime;
        mime.setText(text);
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(&mime);
        event.setPossibleActions(Qt::CopyAction);
        event.setProposedAction(Qt::CopyAction);
        stage().scene()->sendEvent(to, &event);
    }

    hal::ObjectID addDevice(hal::DeviceDescription described)
    {
        const QString wanted = QString::fromStdString(described.uid);
        const hal::ObjectID id = model.world.server().addDevice(described);
        // The server knows the device at once, but the model lists it only after its inventory has
        // published, so callers may use the card or the channel as soon as this returns. A timeout
        // is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(dispatch::pumpMainUntil([&] {
            const auto all = model.devices();
            return std::any_of(
                all.begin(), all.end(), [&](const AudioDeviceInfo& d) { return d.uid == wanted; });
        }));
        settle();
        return id;
    }
    static hal::DeviceDescription described(
        const char* uid, const char* name, std::uint32_t transport, bool input)
    {
        // Gives the device a single two-channel stream on one side only. A test that wants both
        // sides fills in the other itself.
        hal::DeviceDescription described;
        described.uid = uid;
        described.name = name;
        described.transport = transport;
        (input ? described.inputStreams : described.outputStreams) = { 2 };
        return described;
    }

    // Empty when no installed effect has exactly this name, and tests then skip or leave out their
    // plug-in part.
    static std::optional<AudioUnitDescriptor> installed(const char* name)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects())
            if (d.name == QLatin1String(name))
                return d;
        return std::nullopt;
    }
    void load(const AudioUnitDescriptor& d, const QString& to)
    {
        // Loading goes on after addPlugin() returns. Waiting until the chain is idle keeps loads
        // in a row from overlapping and makes the new slot visible to the caller.
        chain().addPlugin(d, to);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
        settle();
    }
    static QStringList titles(QMenu* menu)
    {
        // Separators become "---", so one list comparison covers the entries, their order and
        // their grouping.
        QStringList result;
        for (QAction* action : menu->actions())
            result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return result;
    }
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QMenu* opened(RoutingCanvasPill* pill)
    {
        // Sends the signal that comes before a pill's menu opens, so the entries and check marks
        // match the present state without a popup on the screen. Reading pill->menu() without it
        // could show an earlier state.
        emit pill->aboutToOpen(pill->menu());
        return pill->menu();
    }
};

TEST_F(DiagramCards, HandlesCarryTheirPayloadAsPlainText)
{
    const QString a = addA();
    show();
    const struct {
        RoutingCanvasHandle* handle;
        QString payload;
    } cases[] = {
        { source(a)->handle(), QStringLiteral("src:") + a },
        { mix(kMain)->handle(), QStringLiteral("mix:main") },
    };
    for (const auto& c : cases) {
        QString carried;
        int finished = 0;
        QObject::connect(c.handle, &RoutingCanvasHandle::dragFinished, c.handle, [&](Qt::DropAction) {
            ++finished;
            // The drag object is looked for among the viewport's children while the signal is
            // being delivered, and its text is copied out at once, because the drag need not
            // outlive the gesture.
            const auto drags = viewport()->findChildren<QDrag*>();
            if (!drags.isEmpty() && drags.last()->mimeData())
                carried = drags.last()->mimeData()->text();
        });
        // The handle straddles the card's bottom edge.
        dragOnScreen(c.handle->scenePos(), { 0, 40 });
        // Offscreen each move past the threshold starts a drag that ends at once.
        EXPECT_GE(finished, 1);
        EXPECT_EQ(carried, c.payload);
        settle();
    }
    // Offscreen the drag ends at once, and nothing was moved or deleted by it.
    EXPECT_TRUE(source(a));
    EXPECT_TRUE(stage().moved().isEmpty());
}

TEST_F(DiagramCards, SourceHandlesDroppedOnAMixRouteThere)
{
    const QString a = addA();
    chain().addSend();
    show();
    // A new send starts without sources, so the route found after the drop can only come from the
    // drop.
    EXPECT_FALSE(chain().isRouted(a, kSend));

    std::optional<QString> lit;
    EXPECT_TRUE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("src:") + a, &lit));
    EXPECT_EQ(lit, kSend); // highlighted while hovered
    EXPECT_EQ(stage().dropTarget(), std::nullopt); // cleared by the drop (no leave follows one)
    EXPECT_FALSE(mix(kSend)->isHighlighted());
    EXPECT_TRUE(chain().isRouted(a, kSend));
    EXPECT_EQ(source(a)->pill()->label(), QStringLiteral("2 mixes"));

    // Again: still routed, not toggled off.
    EXPECT_TRUE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("src:") + a));
    EXPECT_TRUE(chain().isRouted(a, kSend));

    // A mix handle lights a mix card like any text, but the drop is refused; "src:" alone is
    // accepted and changes nothing.
    const auto before = chain().channels();
    EXPECT_FALSE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("mix:main"), &lit));
    EXPECT_EQ(lit, kSend);
    EXPECT_TRUE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("src:")));
    // An id that no source has still carries the right prefix, so the drop is accepted and the
    // chain has to ignore it. The comparison with the channels saved earlier covers this drop, the
    // refused one and the empty id together.
    EXPECT_TRUE(dropThroughView(QStringLiteral("m:") + kSend, QStringLiteral("src:app.999999")));
    EXPECT_EQ(chain().channels(), before);
    EXPECT_EQ(stage().dropTarget(), std::nullopt);
}

TEST_F(DiagramCards, MixHandlesDroppedOnADeviceAppendIt)
{
    addA();
    chain().addSend();
    chain().setOutputs({ usb() }, kSend);
    show();
    ASSERT_EQ(chain().destination(kMain)->outputUIDs, QStringList({ speakers() }));
    chain().engage();
    // The simulated clock moves only when told to. Half a second is let pass so that the status
    // line is read from a running engine.
    model.world.advance(0.5);
    ASSERT_TRUE(chain().isEngaged());
    const QString status = chain().statusLine();

    // Main already plays there: nothing is called (engaged, a call would report a switch).
    EXPECT_TRUE(dropThroughView(QStringLiteral("d:") + speakers(), QStringLiteral("mix:main")));
    EXPECT_EQ(chain().statusLine(), status);
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, QStringList({ speakers() }));
    // A source handle is refused.
    EXPECT_FALSE(dropThroughView(QStringLiteral("d:") + usb(), QStringLiteral("src:sys")));
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, QStringList({ speakers() }));

    std::optional<QString> lit;
    EXPECT_TRUE(dropThroughView(QStringLiteral("d:") + usb(), QStringLiteral("mix:main"), &lit));
    EXPECT_EQ(lit, usb());
    // The drop adds to the end of the list and keeps the device that was there, which is why the
    // label now speaks of an aggregate.
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, QStringList({ speakers(), usb() }));
    EXPECT_EQ(mix(kMain)->pill()->label(), QStringLiteral("2 devices \u00B7 aggregate"));
    EXPECT_EQ(stage().dropTarget(), std::nullopt);
    chain().disengage();
}

TEST_F(DiagramCards, ALateLeaveFromTheLastCardLeavesTheNextOneLit)
{
    const QString a = addA();
    chain().addSend();
    chain().setOutputs({ usb() }, kSend);
    show();
    const struct {
        QString from, to, payload;
    } cases[] = {
        { QStringLiteral("m:main"), QStringLiteral("m:") + kSend, QStringLiteral("src:") + a },
        { QStringLiteral("d:") + speakers(), QStringLiteral("d:") + usb(), QStringLiteral("mix:send.1") },
    };
    for (const auto& c : cases) {
        RoutingCanvasCard* from = card(c.from);
        RoutingCanvasCard* to = card(c.to);
        sceneDrag(QEvent::GraphicsSceneDragEnter, from, c.payload);
        EXPECT_TRUE(from->isHighlighted());
        // The next card is entered before the last one is left, so the leave arrives when the
        // target has already changed. A leave that cleared the target without checking whose it
        // was would turn the new card dark while the pointer is still over it.
        sceneDrag(QEvent::GraphicsSceneDragEnter, to, c.payload);
        sceneDrag(QEvent::GraphicsSceneDragLeave, from, c.payload); // late
        // The drop target is kept as a bare id, so the two-character key prefix is cut off:
        // "m:main" is compared as "main".
        EXPECT_EQ(stage().dropTarget(), c.to.mid(2));
        EXPECT_TRUE(to->isHighlighted());
        EXPECT_FALSE(from->isHighlighted());
        sceneDrag(QEvent::GraphicsSceneDrop, to, c.payload);
        EXPECT_EQ(stage().dropTarget(), std::nullopt);
        EXPECT_FALSE(to->isHighlighted());
    }
    EXPECT_TRUE(chain().isRouted(a, kSend));
    // The send had this device before the drag, so dropping it there again must not list the
    // device twice.
    EXPECT_EQ(chain().destination(kSend)->outputUIDs, QStringList({ usb() }));
}

TEST_F(DiagramCards, SourceCardShowsRoutesKindAndLevel)
{
    const QString a = addA();
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    show();
    const QString line = QStringLiteral("dev.") + QString::number(model.world.lineIn);
    EXPECT_EQ(source(a)->kindLabel(), QStringLiteral("App"));
    EXPECT_EQ(source(line)->kindLabel(), QStringLiteral("Input device"));
    EXPECT_EQ(source(QStringLiteral("sys"))->kindLabel(), QStringLiteral("System mix"));

    RoutingCanvasSourceCard* card = source(a);
    EXPECT_EQ(card->pill()->label(), QStringLiteral("Main"));
    EXPECT_TRUE(card->pill()->isSet());
    EXPECT_TRUE(card->handle()->isConnected());
    EXPECT_EQ(card->handle()->toolTip(), QStringLiteral("Drag onto a mix to route it there"));

    // The route menu: every mix, checked where routed, then "New Send…".
    QMenu* menu = opened(card->pill());
    EXPECT_EQ(titles(menu), QStringList({ "Main", "---", "New Send\u2026" }));
    EXPECT_TRUE(action(menu, "Main")->isChecked());
    // The entry works as a toggle: the source starts out routed to Main, and choosing the checked
    // entry takes that route away, leaving it without any.
    action(menu, "Main")->trigger();
    settle();
    EXPECT_EQ(source(a)->pill()->label(), QStringLiteral("Not routed"));
    EXPECT_FALSE(source(a)->pill()->isSet());
    EXPECT_FALSE(source(a)->handle()->isConnected());
    // The send is created from one source's menu and then looked for in another's, which shows
    // that each menu is filled from the chain's mixes and not from what its own card did.
    action(opened(source(a)->pill()), QStringLiteral("New Send\u2026"))->trigger();
    settle();
    menu = opened(source(line)->pill());
    EXPECT_EQ(titles(menu), QStringList({ "Main", "Send 1", "---", "New Send\u2026" }));
    EXPECT_FALSE(action(menu, "Send 1")->isChecked()); // a new send routes nothing
    chain().toggleRoute(a, kMain);
    chain().toggleRoute(a, kSend);
    settle();
    EXPECT_EQ(source(a)->pill()->label(), QStringLiteral("2 mixes"));

    // The two smallest gains stand on either side of the mute limit: 0.0001 still counts as muted
    // and 0.00011 does not. The later rows check that the card leaves the muted look again, and
    // that text, symbol, tooltip and tint agree at each step.
    const struct {
        float gain;
        bool muted;
    } levels[] = {
        { 0.0001f, true },
        { 0.00011f, false },
        { 1.0f, false },
        { 2.0f, false },
        { 0.5f, false },
    };
    for (const auto& l : levels) {
        chain().setGain(a, l.gain);
        settle();
        card = source(a);
        EXPECT_EQ(card->levelText(), FigureText::gain(l.gain)) << l.gain;
        EXPECT_EQ(card->isMuted(), l.muted) << l.gain;
        EXPECT_EQ(card->muteHelp(),
            l.muted ? QStringLiteral("Un-mute") : QStringLiteral("Mute (pulls the fader to \u2212\u221E)"));
        EXPECT_EQ(card->muteButton()->toolTip(), card->muteHelp());
        EXPECT_EQ(card->muteSymbol(),
            l.muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2"));
        EXPECT_EQ(card->muteTint() == Native::bad, l.muted) << l.gain;
    }
}

TEST_F(DiagramCards, MuteRestoresWhatTheFaderHadBeforeIt)
{
    const QString a = addA();
    show();
    const auto gain = [&] { return chain().channels().front().gain; };
    const auto mute = [&] {
        source(a)->muteButton()->click();
        settle();
    };
    chain().setGain(a, 0.7f);
    mute();
    // Muting stores an exact zero, so it can be compared without a tolerance. The former gain is
    // kept apart, and stays kept after it has been restored.
    EXPECT_EQ(gain(), 0.0f);
    mute();
    EXPECT_EQ(gain(), 0.7f);
    EXPECT_EQ(chain().gainBeforeMute(a), 0.7f); // kept

    // Mute at 0.7, fader to 1.2, mute, un-mute: 1.2.
    mute();
    // The fader signal arrives while the source is muted at 0 and lifts it to 1.2, which ends the
    // mute. The next press therefore has to keep 1.2 in place of the older 0.7, and the one after
    // it brings 1.2 back.
    emit source(a)->fader()->changed(1.2f);
    settle();
    EXPECT_EQ(gain(), 1.2f);
    mute();
    mute();
    EXPECT_EQ(gain(), 1.2f);

    // A press at mid travel of the fader is unity.
    RoutingCanvasFader* fader = source(a)->fader();
    const QPointF middle = fader->mapToScene(QPointF(10, fader->height() / 2));
    // The gain is first moved away from unity, so that the press has something to change and the
    // test cannot pass by doing nothing.
    chain().setGain(a, 0.3f);
    settle();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, onViewport(middle));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, onViewport(middle));
    settle();
    // The press lands on a whole pixel of the viewport, so the gain may miss unity by a small
    // step.
    EXPECT_NEAR(gain(), 1.0f, 0.011f);
    EXPECT_TRUE(stage().moved().isEmpty()); // the card did not move

    // Pulled to the bottom without the button, then un-muted: unity, as nothing was kept for it.
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    const QString b = appID(model.world.appB);
    settle();
    emit source(b)->fader()->changed(0.0f);
    settle();
    source(b)->muteButton()->click();
    settle();
    EXPECT_EQ(chain().channels().back().gain, 1.0f);
}

TEST_F(DiagramCards, ThePlaceholderAddsASource)
{
    // An empty list means there is nothing to offer, which is different from no value. With both
    // lists empty the menu is left with the system mix alone. The reset() further down takes the
    // empty input list away again, and the world's own Line In appears.
    model.rail = QList<AudioProcessInfo> {};
    model.inputs = QList<AudioDeviceInfo> {};
    show();
    auto* placeholder = dynamic_cast<RoutingCanvasEmptySourceCard*>(card(QStringLiteral("ph")));
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->acceptDrops());
    EXPECT_EQ(titles(placeholder->menu()), QStringList({ "System Mix" }));

    // An app leaves the focus alone; the system mix focuses its card.
    model.rail = model.processInventory.processes();
    model.inputs.reset();
    QMenu* menu = placeholder->menu();
    EXPECT_EQ(titles(menu).mid(0, 2), QStringList({ "System Mix", "---" }));
    EXPECT_EQ(titles(menu).last(), QStringLiteral("Line In"));
    // Saved before the choice, since the rule is that adding an app leaves the focus as it was,
    // whatever it was.
    const auto focus = view->focus();
    action(menu, QStringLiteral("app-a"))->trigger();
    settle();
    EXPECT_EQ(chain().channels().size(), 1u);
    EXPECT_EQ(view->focus(), focus);
    EXPECT_FALSE(card(QStringLiteral("ph")));

    chain().removeChannel(appID(model.world.appA));
    settle();
    // The first placeholder went away when a source was added, so the old pointer must not be
    // used. Removing the last source brings up a card that has to be looked up anew.
    placeholder = dynamic_cast<RoutingCanvasEmptySourceCard*>(card(QStringLiteral("ph")));
    ASSERT_TRUE(placeholder);
    action(placeholder->menu(), QStringLiteral("System Mix"))->trigger();
    settle();
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::source(QStringLiteral("sys")));
}

TEST_F(DiagramCards, MixCardHeaderOutputsAndHandle)
{
    addA();
    chain().addSend();
    show();
    RoutingCanvasMixCard* send = mix(kSend);
    EXPECT_EQ(send->subtitle(), QStringLiteral("Send \u00B7 0 sources"));
    EXPECT_EQ(send->latencyMs(), 0.0); // no engine yet: no latency text
    EXPECT_TRUE(send->addRow()->isVisible());
    EXPECT_FALSE(send->moreRow()->isVisible());
    EXPECT_EQ(send->pill()->label(), QStringLiteral("No output"));
    EXPECT_FALSE(send->pill()->isSet());
    EXPECT_FALSE(send->handle()->isConnected());
    EXPECT_EQ(send->handle()->toolTip(), QStringLiteral("Drag onto an output device"));
    EXPECT_EQ(mix(kMain)->subtitle(), QStringLiteral("Main mix \u00B7 1 source"));

    // Outputs by the pill's menu: appended in the order chosen, removed alone.
    QMenu* menu = opened(send->pill());
    EXPECT_EQ(titles(menu), QStringList({ "Headphones", "Speakers", "USB Interface" }));
    action(menu, "USB Interface")->trigger();
    settle();
    action(opened(mix(kSend)->pill()), "Headphones")->trigger();
    settle();
    EXPECT_EQ(chain().destination(kSend)->outputUIDs, QStringList({ usb(), headphones() }));
    menu = opened(mix(kSend)->pill());
    EXPECT_TRUE(action(menu, "USB Interface")->isChecked());
    action(menu, "USB Interface")->trigger();
    settle();
    EXPECT_EQ(chain().destination(kSend)->outputUIDs, QStringList({ headphones() }));
    EXPECT_EQ(mix(kSend)->pill()->label(), QStringLiteral("Headphones"));

    // Its one device unplugged: it goes nowhere, and says so once the inventory publishes.
    model.world.server().removeDevice(model.world.headphones);
    // The label tells two cases apart: "No output" for a mix that was given no device, and "Not
    // connected" for one whose chosen device is gone. It changes only when the inventory has
    // published the removal, hence the wait.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return mix(kSend)->pill()->label() == QStringLiteral("Not connected"); }));
    EXPECT_FALSE(mix(kSend)->pill()->isSet());

    // A tap on the add row opens the picker for this mix.
    mix(kSend)->addRow()->click();
    ASSERT_TRUE(view->pluginTarget());
    EXPECT_EQ(view->pluginTarget()->id, kSend);
}

// A source whose program quit says it is not running, and stops saying so when a program of its
// application plays again.
TEST_F(DiagramCards, AQuitProgramsCardSaysItIsNotRunning)
{
    const QString a = addA();
    show();
    EXPECT_EQ(source(a)->kindLabel(), QStringLiteral("App"));

    ASSERT_TRUE(model.world.server().quitProcess(model.world.appA));
    // The stage is settled inside the condition because two steps are awaited: the news that the
    // program quit, and the card being brought up to date with it.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        settle();
        return source(a)->kindLabel() == QStringLiteral("App \u00B7 not running");
    })) << source(a)->kindLabel().toStdString();

    // The new process has the application's identifier but is a process of its own, so the card
    // can recover only if the source is matched by application and not by the process that quit.
    const hal::ObjectID again = model.world.server().spawnProcess({ 5301, "org.example.app-a", "App A",
        hal::SineSignal { MixWorld::kFrequencyA, MixWorld::kToneLevel }, model.world.speakers, true, false });
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        settle();
        return source(a) && source(a)->kindLabel() == QStringLiteral("App");
    }));
}

TEST_F(DiagramCards, MixCardSlotRowsAndTheirMenus)
{
    const auto trim = installed("Trim");
    if (!trim)
        GTEST_SKIP() << "no trim installed";
    show();
    for (int i = 0; i < 3; ++i)
        load(*trim, kMain);
    // Three slots fill the card's rows exactly. The add row has no place left, and with nothing
    // hidden the "more" row is not needed either.
    RoutingCanvasMixCard* main = mix(kMain);
    EXPECT_EQ(main->slotRowCount(), 3);
    EXPECT_FALSE(main->moreRow()->isVisible());
    EXPECT_FALSE(main->addRow()->isVisible());
    // A move is offered only where there is a neighbour to change places with: the first slot has
    // no "Move Up" and the last has no "Move Down".
    EXPECT_EQ(titles(main->slotMenu(0)),
        QStringList({ "Open Plug-in Window", "Bypass", "Move Down", "---", "Remove" }));
    EXPECT_EQ(titles(main->slotMenu(1)),
        QStringList({ "Open Plug-in Window", "Bypass", "Move Up", "Move Down", "---", "Remove" }));
    EXPECT_EQ(titles(main->slotMenu(2)),
        QStringList({ "Open Plug-in Window", "Bypass", "Move Up", "---", "Remove" }));

    // All slots hold the same effect, so only the slot's id can show which of them moved.
    const QUuid first = chain().destination(kMain)->chain.slotList()[0].id;
    action(main->slotMenu(0), "Move Down")->trigger();
    settle();
    EXPECT_EQ(chain().destination(kMain)->chain.slotList()[1].id, first);
    action(mix(kMain)->slotMenu(1), "Bypass")->trigger();
    settle();
    EXPECT_TRUE(chain().destination(kMain)->chain.slotList()[1].isBypassed);
    // The entry is named after what it will do, so a bypassed slot offers "Turn On" in place of
    // "Bypass".
    EXPECT_TRUE(action(mix(kMain)->slotMenu(1), "Turn On"));
    action(mix(kMain)->slotMenu(2), "Remove")->trigger();
    settle();
    EXPECT_EQ(mix(kMain)->slotRowCount(), 2);

    // Two slots were left, so three more make five: three rows are shown and 5 - 3 = 2 are counted
    // in the "more" row.
    for (int i = 0; i < 3; ++i)
        load(*trim, kMain);
    main = mix(kMain);
    EXPECT_EQ(main->slotRowCount(), 3);
    EXPECT_EQ(main->moreText(), QStringLiteral("2 more"));
    EXPECT_TRUE(main->moreRow()->isVisible());
    // The third row of a longer chain still moves down, out of sight.
    EXPECT_TRUE(action(main->slotMenu(2), "Move Down"));
    main->moreRow()->click();
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::mix(kMain));
}

TEST_F(DiagramCards, TheAddRowWaitsForALoadingPlugIn)
{
    show();
    const au::ComponentDescription held { au::kTypeEffect, au::fourCharCode("held"), au::fourCharCode("Test"),
        0, 0 };
    ControlledComponent component { held, "Held" };
    // Held before the plug-in is asked for, so the load cannot finish until answerHeld() and the
    // busy state lasts long enough to be looked at.
    component.hold();
    EXPECT_TRUE(mix(kMain)->addRow()->isEnabled());
    chain().addPlugin(
        AudioUnitDescriptor { AudioUnitDescriptor::componentID(held.type, held.subtype, held.manufacturer),
            QStringLiteral("Held"), QStringLiteral("Test Maker"), QStringLiteral("Effect"), false, true,
            false, QStringLiteral("1.0") },
        kMain);
    ASSERT_TRUE(chain().isBusy());
    EXPECT_FALSE(mix(kMain)->addRow()->isEnabled());
    // A click on the disabled row must not open the picker, which the empty plug-in target shows.
    mix(kMain)->addRow()->click();
    EXPECT_FALSE(view->pluginTarget());
    // The request has to have reached the component before it is answered, as otherwise there
    // would be no held request to answer.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
    component.answerHeld();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    settle();
    EXPECT_TRUE(mix(kMain)->addRow()->isEnabled());
}

TEST_F(DiagramCards, DeviceCardNamesTheSystemOutputAndTheRate)
{
    auto slow = described("rate.44", "Slow Card", hal::kTransportUSB, false);
    slow.nominalSampleRate = 44100;
    addDevice(slow);
    auto duplex = described("duplex", "Duplex", hal::kTransportUSB, false);
    duplex.inputStreams = { 2 };
    const hal::ObjectID duplexID = addDevice(duplex);
    model.world.server().setDefaultInputDevice(duplexID);
    chain().setOutputs({ speakers(), usb(), QStringLiteral("rate.44"), QStringLiteral("duplex") }, kMain);
    show();
    // The new default input is also published late. Without this wait the check on the duplex card
    // below could pass simply because the change had not arrived yet.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return model.deviceInventory.defaultInputID() == duplexID; }));
    settle();

    EXPECT_EQ(device(speakers())->subtitle(), QStringLiteral("Built-in \u00B7 2 out"));
    EXPECT_EQ(device(speakers())->rateText(), QStringLiteral("48 kHz"));
    EXPECT_EQ(device(QStringLiteral("rate.44"))->rateText(), QStringLiteral("44 kHz"));
    EXPECT_TRUE(device(speakers())->showsSystemOutput()); // default output and system output
    EXPECT_FALSE(device(usb())->showsSystemOutput());
    EXPECT_FALSE(device(QStringLiteral("duplex"))->showsSystemOutput()); // the default input alone

    // The default system output alone counts too, as soon as it is published.
    model.world.server().setDefaultSystemOutputDevice(model.world.usb);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return device(usb())->showsSystemOutput(); }));
    // The speakers are still the default output, so both cards carry the mark at the same time:
    // either role is enough.
    EXPECT_TRUE(device(speakers())->showsSystemOutput());

    // A drag over no distance is a plain click, which focuses the card.
    dragOnScreen(stage().cardRect(QStringLiteral("d:") + usb())->center(), { 0, 0 });
    EXPECT_EQ(view->focus(), RoutingCanvasFocus::device(usb()));
}

// How many pixel rows of `area` hold ink: pixels far from the area's corner colour.
int inkRows(const QImage& image, const QRect& area)
{
    // The top left pixel stands for the background, so the area has to begin where nothing is
    // drawn.
    const QColor ground = image.pixelColor(area.topLeft());
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three colour channels are added up, and a sum of 90 or less
            // is taken as background. A pixel 30 away in each channel is therefore not ink, which
            // keeps the faint edges of smoothed text out of the count.
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue())
                > 90) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    // This is the span from the first to the last row with ink, blank rows between them included:
    // rows 10 to 19 give 10. An area without ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// The rate a device card names is drawn at the size of the desktop's small caption, its point
// size taken as it is and not converted a second time.
TEST_F(DiagramCards, TheRateIsDrawnAtTheSmallCaptionsSize)
{
    show();
    RoutingCanvasDeviceCard* card = device(speakers());
    ASSERT_TRUE(card && card->rateText());
    const QString text = *card->rateText();
    const QSize size = card->size().toSize();
    // Twice the card's size with a pixel ratio of 2 lets the card paint in its usual units while
    // the rows can be measured at half a unit.
    QImage drawn(size * 2, QImage::Format_RGB32);
    drawn.setDevicePixelRatio(2);
    drawn.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&drawn);
        QStyleOptionGraphicsItem option;
        card->paint(&painter, &option, nullptr);
    }
    // The rate sits at the right of the footer; nothing else is drawn there.
    const QRect footer(drawn.width() * 2 / 3, drawn.height() - 2 * 34, drawn.width() / 3 - 2 * 14, 2 * 26);
    const int rate = inkRows(drawn, footer);

    QImage expected(QSize(200, 40) * 2, QImage::Format_RGB32);
    expected.setDevicePixelRatio(2);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setFont(WidgetStyle::caption2Mono());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, 200, 40), Qt::AlignCenter, text);
    }
    const int wanted = inkRows(expected, expected.rect());
    // Two blank pictures would both measure 0 and agree, so the reference text must have left ink
    // first.
    ASSERT_GT(wanted, 0);
    EXPECT_NEAR(rate, wanted, 1) << "drawn " << rate << " pixel rows high, the caption's text is " << wanted;
}

TEST_F(DiagramCards, ThePhoneSpeakerHint)
{
    const hal::ObjectID phone
        = addDevice(described("phone.mic", "Kim's Mic", hal::kTransportContinuityCapture, true));
    show();
    // The phone being listed as a device is not enough. The hint waits until it is a source in the
    // mix.
    EXPECT_FALSE(stage().phoneHint());
    chain().addChannel(InputDeviceSource { phone }, QStringLiteral("Kim's Mic"));
    settle();
    RoutingCanvasCard* hint = stage().phoneHint();
    ASSERT_TRUE(hint);
    double lowest = 0;
    for (const QRectF& r : stage().geometry().devices)
        lowest = std::max(lowest, r.bottom());
    EXPECT_EQ(hint->pos(), QPointF(26, lowest + 28));
    EXPECT_EQ(hint->size().width(), 216);
    // The height is only a lower limit, since the card may grow to hold its texts at larger fonts.
    EXPECT_GE(hint->size().height(), 154);
    // Its texts stay on the card at the desktop's fonts: nothing is drawn below it but its shadow.
    QImage drawn(QSize(240, int(hint->size().height()) + 80), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.translate(8, 8);
        QStyleOptionGraphicsItem option;
        hint->paint(&painter, &option, nullptr);
    }
    int spilled = 0;
    // The card is painted 8 down, so its bottom lies at 8 plus its height, and 12 more rows are
    // left to the shadow. The picture starts out transparent, so any pixel with alpha below that
    // line was drawn by the card.
    for (int y = 8 + int(hint->size().height()) + 12; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            spilled += qAlpha(drawn.pixel(x, y)) != 0;
    EXPECT_EQ(spilled, 0);
    EXPECT_GT(hint->zValue(), card(QStringLiteral("m:main"))->zValue());
    EXPECT_FALSE(hint->acceptDrops());
    EXPECT_EQ(hint->toolTip(), RoutingCanvasPhoneSpeakerHint::help());

    // No device card: under the lowest mix.
    chain().setOutputs({}, kMain);
    settle();
    double lowestMix = 0;
    for (const QRectF& r : stage().geometry().mixes)
        lowestMix = std::max(lowestMix, r.bottom());
    EXPECT_EQ(stage().phoneHint()->pos(), QPointF(26, lowestMix + 28));
    chain().setOutputs({ speakers() }, kMain);
    settle();

    // Moved by a drag, put back by Tidy; kept aside while hidden.
    const QPointF home = stage().phoneHint()->pos();
    // The hint is gripped at a point inside it and moved by 80 and 40. Its position must change by
    // just that much, wherever it was gripped.
    dragOnScreen(home + QPointF(100, 20), { 80, 40 });
    EXPECT_EQ(stage().phoneHint()->pos(), home + QPointF(80, 40));
    // The moved hint does not count towards the board: its size is still what the layout's
    // geometry gives.
    EXPECT_EQ(stage().boardSize(), RoutingCanvasBoard::boardSize(stage().geometry(), {}));
    stage().tidy();
    EXPECT_EQ(stage().phoneHint()->pos().x(), 26);

    // Mixer mode: 28 under the row's device cards.
    toolbar().mixerButton()->click();
    settle();
    ASSERT_FALSE(stage().geometry().devices.isEmpty());
    EXPECT_EQ(stage().phoneHint()->pos().y(), 228);
    toolbar().diagramButton()->click();
    settle();

    // Any network audio output listed takes it away.
    const hal::ObjectID network
        = addDevice(described("net.out", "Living Room", hal::kTransportAirPlay, false));
    EXPECT_FALSE(stage().phoneHint());
    model.world.server().removeDevice(network);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return stage().phoneHint() != nullptr; }));
    // Scrolled into view first, so that the picture taken next contains the hint.
    stage().board()->ensureVisible(stage().phoneHint());
    screenshot(QStringLiteral("routing-hint.png"));
    chain().removeChannel(QStringLiteral("dev.") + QString::number(phone));
    settle();
    EXPECT_FALSE(stage().phoneHint());
}

TEST_F(DiagramCards, RendersOfEveryCardKind)
{
    // The first picture is taken before any source is added, as the placeholder card is there only
    // while the mix has none.
    show({}, { 1100, 720 });
    screenshot(QStringLiteral("routing-placeholder.png"));
    const QString a = addA();
    chain().addSend();
    chain().setOutputs({ usb() }, kSend);
    chain().toggleRoute(a, kSend);
    // This gain lies on the mute limit, so the source card is drawn in its muted look.
    chain().setGain(a, 0.0001f);
    // Four slots are one more than the card has rows for, which brings the "more" row into the
    // picture. Where the effect is not installed the cards are still drawn, without slots.
    if (const auto trim = installed("Trim"))
        for (int i = 0; i < 4; ++i)
            load(*trim, kMain);
    settle();
    screenshot(QStringLiteral("routing-cards-mix.png"));
    EXPECT_TRUE(source(a) && mix(kMain) && mix(kSend) && device(usb()));
}

} // namespace
} // namespace olbrix::test
