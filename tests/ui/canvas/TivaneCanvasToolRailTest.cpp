/*
 * Checks the canvas tool rail from its catalogue up to what is heard. The CanvasToolCatalog tests
 * feed a hand-made input to tivaneCanvasToolCatalog and compare the groups, tools and choices it
 * returns. The CanvasRail tests click the real buttons over a simulated audio world, then compare
 * the chain, the view state and the widgets. Clicks change the chain or the view state, and a
 * settled render brings the rows in line, so tests settle before they read.
 */
#include "ui/canvas/rail/TivaneCanvasToolRail.h"

#include "CanvasWorld.h"
#include "ui/canvas/blocks/TivaneCanvasSymbolButton.h"
#include "ui/canvas/rail/TivaneCanvasChoiceList.h"
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"
#include "ui/canvas/rail/TivaneCanvasToolCatalog.h"
#include "ui/canvas/rail/TivaneCanvasToolGroupView.h"
#include "ui/canvas/rail/TivaneCanvasToolView.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QLabel>
#include <QPushButton>

namespace olbrix::test {
namespace {

namespace Act = TivaneCanvasToolAction;

// The last two fields are the same for every device, since the expected choices differ only by id,
// uid, name, transport and channel counts.
AudioDeviceInfo device(std::uint32_t id, const QString& uid, const QString& name, AudioTransport transport,
    std::int64_t inputs, std::int64_t outputs)
{
    return { id, uid, name, transport, inputs, outputs, 48000, false };
}

// Returns a reference into groups, so the catalogue must outlive its use; a temporary catalogue is
// good only within the one expression that makes it. An unknown id throws, which ends the test
// instead of handing back an invalid reference.
const TivaneCanvasTool& toolOf(const std::vector<TivaneCanvasToolGroup>& groups, const QString& id)
{
    for (const auto& group : groups)
        for (const auto& tool : group.tools)
            if (tool.id == id)
                return tool;
    throw std::runtime_error("no such tool");
}

TivaneCanvasCatalogInput catalogInput()
{
    TivaneCanvasCatalogInput input;
    input.sourceKinds = { AppSource { 10 }, InputDeviceSource { 6 } };
    input.focusDestID = QStringLiteral("send.1");
    input.focusOutputs = { QStringLiteral("u.phones") };
    // Beta carries no identifier string, which must not keep it out of the list.
    input.apps = { { { 10, 100, QStringLiteral("org.a.Alpha"), true, false }, QStringLiteral("Alpha") },
        { { 11, 101, std::nullopt, true, false }, QStringLiteral("Beta") } };
    input.inputDevices = { device(5, "u.line", "Line In", AudioTransport::Kind::builtIn, 2, 0),
        device(6, "u.desk", "Desk", AudioTransport::Kind::usb, 8, 8) };
    input.outputDevices = { device(7, "u.usb", "USB Interface", AudioTransport::Kind::usb, 0, 2),
        device(8, "u.phones", "Headphones", AudioTransport::Kind::builtIn, 0, 2) };
    return input;
}

TEST(CanvasToolCatalog, GroupsAndToolsInOrder)
{
    const auto groups = tivaneCanvasToolCatalog(catalogInput());
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::tuple<QString, QColor, QString, QStringList>> expected {
        { "INPUTS", TivaneCanvasPalette::input,
            "Everything the system can hand us: the whole system mix, one app, or a real input.",
            { "sys", "app", "hw" } },
        { "ROUTING", TivaneCanvasPalette::routing,
            "A send is another destination with its own chain and its own output.", { "send" } },
        { "INSERTS", TivaneCanvasPalette::insert,
            "Unlimited inserts per destination. Serial order is signal order.", { "fx" } },
        { "OUTPUTS", TivaneCanvasPalette::output,
            "Pick more than one and OLBRIX builds the aggregate for you.", { "out" } },
    };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& [id, tint, hint, tools] = expected[i];
        EXPECT_EQ(groups[i].id, id);
        EXPECT_EQ(groups[i].tint, tint) << id.toStdString();
        EXPECT_EQ(groups[i].hint, hint);
        QStringList ids;
        for (const auto& tool : groups[i].tools)
            ids << tool.id;
        EXPECT_EQ(ids, tools);
    }

    // Columns are id, mark, label and action. A nullopt action belongs to a tool that opens a list
    // instead. The plug-in request carries send.1 because that is the focused destination of the
    // input.
    const std::vector<std::tuple<QString, QString, QString, std::optional<TivaneCanvasAction>>> tools {
        { "sys", "SYS", "System Mix", Act::AddChannel { SystemMixSource {}, "System Mix" } },
        { "app", "AP", "App Source", std::nullopt },
        { "hw", "HW", "Hardware In", std::nullopt },
        { "send", "SND", "Send", Act::AddSend {} },
        { "fx", "FX", "Plug-in Rack", Act::RequestPlugin { "send.1" } },
        { "out", "OUT", "Output Device", std::nullopt },
    };
    for (const auto& [id, mark, label, action] : tools) {
        const auto& tool = toolOf(groups, id);
        EXPECT_EQ(tool.mark, mark);
        EXPECT_EQ(tool.label, label);
        EXPECT_EQ(tool.action, action) << id.toStdString();
        // Exactly one of the two holds: the tool has an action, or it has choices. This needs an
        // input with apps and devices, because without them the lists come out empty, as the next
        // test shows.
        EXPECT_EQ(tool.action.has_value(), tool.choices.empty()) << id.toStdString();
    }
}

TEST(CanvasToolCatalog, ChoicesFollowTheMixAndTheFocusedDestination)
{
    auto input = catalogInput();
    auto groups = tivaneCanvasToolCatalog(input);
    // An entry in the mix offers its own removal by channel id, while one outside it offers to be
    // added. The second line follows the same state: Alpha gets the removal hint, Beta its pid.
    EXPECT_EQ(toolOf(groups, "app").choices,
        (std::vector<TivaneCanvasChoice> {
            { "app.10", "Alpha", "in mix \u00B7 click to remove", true, Act::RemoveChannel { "app.10" } },
            { "app.11", "Beta", "pid 101", false, Act::AddApp { 11 } } }));
    // "2 in" comes from the two input channels given to Line In. Desk has eight, but being in the
    // mix replaces the count with the removal hint.
    EXPECT_EQ(toolOf(groups, "hw").choices,
        (std::vector<TivaneCanvasChoice> {
            { "dev.5", "Line In", "2 in", false, Act::AddChannel { InputDeviceSource { 5 }, "Line In" } },
            { "dev.6", "Desk", "in mix \u00B7 click to remove", true, Act::RemoveChannel { "dev.6" } } }));
    // Both entries carry the same kind of action, a toggle of the output uid on the focused
    // send.1. Only the flag and the second line tell patched from free, and the free one shows its
    // transport name.
    EXPECT_EQ(toolOf(groups, "out").choices,
        (std::vector<TivaneCanvasChoice> {
            { "out.u.usb", "USB Interface", AudioTransport(AudioTransport::Kind::usb).displayName(), false,
                Act::ToggleOutput { "u.usb", "send.1" } },
            { "out.u.phones", "Headphones", "patched \u00B7 click to unpatch", true,
                Act::ToggleOutput { "u.phones", "send.1" } } }));

    // The system mix in the mix: the tool takes it out; nothing anywhere: empty lists.
    input.sourceKinds.push_back(SystemMixSource {});
    EXPECT_EQ(toolOf(tivaneCanvasToolCatalog(input), "sys").action,
        TivaneCanvasAction(Act::RemoveChannel { "sys" }));
    const auto empty = tivaneCanvasToolCatalog(TivaneCanvasCatalogInput { {}, "main", {}, {}, {}, {} });
    EXPECT_TRUE(toolOf(empty, "app").choices.empty());
    EXPECT_TRUE(toolOf(empty, "hw").choices.empty());
    EXPECT_TRUE(toolOf(empty, "out").choices.empty());
    // With no sources or devices at all, the plug-in tool still acts, on whichever destination has
    // the focus, here main.
    EXPECT_EQ(toolOf(empty, "fx").action, TivaneCanvasAction(Act::RequestPlugin { "main" }));
}

// Works the rail by mouse clicks and looks widgets up by id. The lookups go through view, so each
// test calls show() first.
class CanvasRail : public CanvasFixture {
protected:
    TivaneCanvasToolRail& rail() { return *view->toolRail(); }
    // The caller does not name the group, so all four are searched. An unknown id gives null,
    // which clickTool, choice and listShown dereference, so they need the id of an existing tool.
    TivaneCanvasToolView* tool(const QString& id)
    {
        for (const QString group : { "INPUTS", "ROUTING", "INSERTS", "OUTPUTS" })
            if (auto* found = rail().groupView(group)->toolView(id))
                return found;
        return nullptr;
    }
    // A failed ASSERT_TRUE returns from this helper only, and the calling test goes on. Settling
    // after the click lets the next line of the test read the updated rail.
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void clickTool(const QString& id) { click(tool(id)->row()); }
    // Null when the list has no such entry, which the tests for vanished rows rely on.
    TivaneCanvasChoiceButton* choice(const QString& toolID, const QString& choiceID)
    {
        return tool(toolID)->list()->button(choiceID);
    }
    bool listShown(const QString& id) { return tool(id)->list()->isVisible(); }
    QString appID(hal::ObjectID id) const { return QStringLiteral("app.") + QString::number(id); }
    std::vector<MasterChainController::Destination> sends() { return model.chain().sends(); }
};

TEST_F(CanvasRail, ToolsWithAnActionActAndNeverExpand)
{
    auto& v = show();
    EXPECT_EQ(rail().width(), TivaneCanvasToolRail::kOpenWidth);
    clickTool("sys");
    ASSERT_EQ(model.chain().channels().size(), 1u);
    EXPECT_EQ(model.chain().channels()[0].id, "sys");
    EXPECT_EQ(model.chain().channels()[0].name, "System Mix");
    // The same button now removes the channel, because its action follows the mix. The third click
    // adds it again, and the new channel is routed to Main alone at gain 1.
    clickTool("sys");
    EXPECT_TRUE(model.chain().channels().empty());
    clickTool("sys");
    ASSERT_EQ(model.chain().channels().size(), 1u);
    EXPECT_EQ(model.chain().channels()[0].destinationIDs, QSet<QString> { MasterChainController::mainID });
    EXPECT_EQ(model.chain().channels()[0].gain, 1.0f);

    clickTool("send");
    clickTool("send");
    EXPECT_EQ(sends().size(), 2u);

    // The picker for the focused destination; nothing added until a pick.
    v.setSelectedID("bus." + sends().back().id);
    settle();
    clickTool("fx");
    ASSERT_TRUE(v.pluginSheet());
    EXPECT_EQ(v.state().pluginTarget, TivaneCanvasPluginTarget { sends().back().id });
    v.pluginSheet()->cancelButton()->click();
    settle();
    // Cancelling the picker must leave the send's chain as it was, without inserts.
    EXPECT_TRUE(model.chain().destination(sends().back().id)->chain.isEmpty());

    EXPECT_FALSE(v.state().openTool);
    // These tools carry an action, so clicking them must neither set openTool nor reveal a list,
    // and their rows show no chevron.
    for (const QString id : { "sys", "send", "fx" }) {
        EXPECT_FALSE(tool(id)->list()->isVisible()) << id.toStdString();
        EXPECT_FALSE(tool(id)->row()->showsChevron());
    }
}

TEST_F(CanvasRail, OneListAtATimeEmptyListsAndTheirChevrons)
{
    // Set before show(), so the first render already finds no apps to list.
    model.rail = QList<AudioProcessInfo> {};
    auto& v = show();
    clickTool("app");
    EXPECT_EQ(v.state().openTool, "app");
    EXPECT_TRUE(listShown("app"));
    EXPECT_TRUE(tool("app")->list()->emptyLabel()->isVisible());
    EXPECT_EQ(tool("app")->list()->emptyLabel()->text(), "Nothing available");
    EXPECT_TRUE(tool("app")->list()->buttons().isEmpty());
    // No choices, no chevron, though the row still opens.
    EXPECT_FALSE(tool("app")->row()->showsChevron());
    EXPECT_TRUE(tool("hw")->row()->showsChevron());

    // openTool holds a single id, so opening the second list closes the first.
    clickTool("hw");
    EXPECT_EQ(v.state().openTool, "hw");
    EXPECT_FALSE(listShown("app"));
    EXPECT_TRUE(listShown("hw"));
    EXPECT_FALSE(tool("hw")->list()->emptyLabel()->isVisible());
    EXPECT_EQ(tool("hw")->list()->buttons().size(), model.inputDevices().size());

    // A click on the tool that is already open clears openTool instead of setting it again.
    clickTool("hw");
    EXPECT_FALSE(v.state().openTool);
    EXPECT_FALSE(listShown("hw"));
}

// The open tool is remembered apart from paletteOpen and openGroups. Hiding the list by either
// route must leave openTool alone, so that the same list returns afterwards.
TEST_F(CanvasRail, CollapsingAndClosingAGroupKeepTheOpenTool)
{
    auto& v = show();
    clickTool("app");
    ASSERT_TRUE(listShown("app"));

    click(rail().collapseButton());
    EXPECT_FALSE(v.state().paletteOpen);
    EXPECT_EQ(rail().width(), TivaneCanvasToolRail::kCollapsedWidth);
    // isVisible() is also false when a parent widget is hidden, so listShown tells what can be
    // seen, while openTool tells what is remembered.
    EXPECT_FALSE(listShown("app"));
    EXPECT_FALSE(rail().keySummary()->isVisible());
    EXPECT_FALSE(rail().groupView("INPUTS")->hintLabel()->isVisible());
    EXPECT_TRUE(tool("app")->row()->isVisible()); // the bare box
    EXPECT_EQ(rail().collapseButton()->symbol(), "chevron.right");
    click(rail().collapseButton());
    EXPECT_TRUE(listShown("app"));
    EXPECT_EQ(rail().keySummary()->text(),
        "Space Engage \u00B7 Ctrl+R Record \u00B7 Ctrl+T Tidy \u00B7 Del remove \u00B7 wire \u00D7 cut "
        "\u00B7 + splice plug-in");
    EXPECT_TRUE(rail().keySummary()->isVisible());

    // Collapsed, a box without an action picks the list to show once the rail opens.
    click(rail().collapseButton());
    clickTool("hw");
    EXPECT_EQ(v.state().openTool, "hw");
    EXPECT_FALSE(listShown("hw"));
    click(rail().collapseButton());
    EXPECT_TRUE(listShown("hw"));
    EXPECT_FALSE(listShown("app"));

    click(rail().groupView("INPUTS")->header());
    // Closing the group hides its tool rows as well, whereas the collapsed rail still showed them
    // as bare boxes.
    EXPECT_FALSE(v.state().openGroups.contains("INPUTS"));
    EXPECT_FALSE(tool("hw")->isVisible());
    EXPECT_FALSE(rail().groupView("INPUTS")->hintLabel()->isVisible());
    EXPECT_EQ(v.state().openTool, "hw");
    click(rail().groupView("INPUTS")->header());
    EXPECT_TRUE(listShown("hw"));
    EXPECT_TRUE(rail().groupView("INPUTS")->hintLabel()->isVisible());
}

TEST_F(CanvasRail, AppAndInputEntriesShowAndToggleTheirPlaceInTheMixInPlace)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    show();
    clickTool("app");
    // The button pointers are kept so that later lookups can be compared with them: a change in
    // the mix must update the existing rows, not replace them.
    auto* a = choice("app", appID(model.world.appA));
    auto* b = choice("app", appID(model.world.appB));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->choice().isOn);
    EXPECT_EQ(a->dotColour(), TivaneCanvasPalette::input);
    EXPECT_EQ(a->toolTip(), "in mix \u00B7 click to remove");
    EXPECT_FALSE(b->choice().isOn);
    EXPECT_EQ(b->dotColour(), QColor(0x3A, 0x3A, 0x44));
    EXPECT_EQ(b->toolTip(), "pid " + QString::number(model.process(model.world.appB).pid));

    // The same rows after the mix changed: B now in, A out.
    click(b);
    EXPECT_EQ(choice("app", appID(model.world.appB)), b);
    EXPECT_TRUE(b->choice().isOn);
    EXPECT_EQ(model.chain().channels().back().name, model.displayName(model.process(model.world.appB)));
    click(a);
    EXPECT_EQ(choice("app", appID(model.world.appA)), a);
    EXPECT_FALSE(a->choice().isOn);
    // The count goes from one to two when B joins and back to one when A leaves, so B is the
    // channel that remains.
    EXPECT_EQ(model.chain().channels().size(), 1u);
    EXPECT_TRUE(listShown("app"));

    clickTool("hw");
    // The entry id is built from the device's object id, the same id the new channel's source kind
    // must carry.
    const AudioDeviceInfo line = model.inputDevices().front();
    auto* input = choice("hw", "dev." + QString::number(line.id));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->toolTip(), line.channelSummary());
    click(input);
    EXPECT_EQ(model.chain().channels().back().kind, SourceKind { InputDeviceSource { line.id } });
    EXPECT_EQ(model.chain().channels().back().name, line.name);
    EXPECT_EQ(input->toolTip(), "in mix \u00B7 click to remove");
}

TEST_F(CanvasRail, OutputEntriesEditMainOrTheSelectedSendAndTheSendIsHeardThere)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    auto& v = show();
    clickTool("out");
    // Main starts on the default output; a new one comes after it, and goes again.
    const QStringList speakers { speakersUID() };
    ASSERT_EQ(model.chain().destination(MasterChainController::mainID)->outputUIDs, speakers);
    EXPECT_TRUE(choice("out", "out." + speakersUID())->choice().isOn);
    click(choice("out", "out." + usbUID()));
    // The new output is appended after the default one, and the second click takes out that entry
    // alone, so the original list comes back.
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->outputUIDs,
        speakers + QStringList { usbUID() });
    EXPECT_TRUE(choice("out", "out." + usbUID())->choice().isOn);
    click(choice("out", "out." + usbUID()));
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->outputUIDs, speakers);

    clickTool("send");
    const QString send = sends().back().id;
    // The app joins the send first and then leaves Main, so it feeds the send alone. Without the
    // second toggle the tone would reach Main's speakers too, and the last check would fail.
    model.chain().toggleRoute(appSourceID(), send);
    model.chain().toggleRoute(appSourceID(), MasterChainController::mainID);
    v.setSelectedID("bus." + send);
    settle();
    EXPECT_EQ(v.focusDestID(), send);
    // USB is off for the send, so its row reads as off once the focus has moved. The clicks that
    // follow edit the send's outputs.
    EXPECT_FALSE(choice("out", "out." + usbUID())->choice().isOn);
    click(choice("out", "out." + usbUID()));
    click(choice("out", "out." + QString::fromStdString(MixWorld::headphonesUID)));
    EXPECT_EQ(model.chain().destination(send)->outputUIDs,
        (QStringList { usbUID(), QString::fromStdString(MixWorld::headphonesUID) }));
    // USB was added first and is now taken out again, leaving the headphones. Main's list must not
    // have moved through any of these clicks.
    click(choice("out", "out." + usbUID()));
    EXPECT_EQ(model.chain().destination(send)->outputUIDs,
        QStringList { QString::fromStdString(MixWorld::headphonesUID) });
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->outputUIDs, speakers);

    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    run(1.0);
    // Only the headphones carry the tone, within 0.03 of its level. USB was unpatched before
    // engaging, and the speakers stay below 0.005, so neither Main nor the app's own playback is
    // heard there.
    EXPECT_NEAR(heard(model.world.headphones), MixWorld::kToneLevel, 0.03);
    EXPECT_LT(heard(model.world.usb), 0.005);
    EXPECT_LT(heard(model.world.speakers), 0.005);
}

TEST_F(CanvasRail, AProcessListedTwiceShowsOnceAndTheListFollowsItsOrder)
{
    const auto all = model.processInventory.processes();
    QList<AudioProcessInfo> two;
    for (const auto& process : all)
        if (process.id == model.world.appA || process.id == model.world.appB)
            two << process;
    ASSERT_EQ(two.size(), 2);
    // Four entries for two processes, in the order 0, 1, 0, 1. The list must show two rows, placed
    // by first appearance.
    model.rail = two + two;
    show();
    clickTool("app");
    auto* first = choice("app", appID(two[0].id));
    ASSERT_EQ(tool("app")->list()->buttons(),
        (QList<TivaneCanvasChoiceButton*> { first, choice("app", appID(two[1].id)) }));

    // The order is reversed and the earlier pointer is expected in second place, so the row moves
    // and is not built anew.
    model.rail = QList<AudioProcessInfo> { two[1], two[0] };
    // The test changes the model's list directly, so it asks for the render itself.
    view->scheduleRender();
    settle();
    EXPECT_EQ(tool("app")->list()->buttons(),
        (QList<TivaneCanvasChoiceButton*> { choice("app", appID(two[1].id)), first }));
    model.rail = QList<AudioProcessInfo> { two[1] };
    view->scheduleRender();
    settle();
    EXPECT_EQ(tool("app")->list()->buttons().size(), 1);
    EXPECT_FALSE(choice("app", appID(two[0].id)));
}

TEST_F(CanvasRail, AnUnpluggedDeviceLeavesItsListAtOnce)
{
    show();
    clickTool("out");
    const QString phones = "out." + QString::fromStdString(MixWorld::headphonesUID);
    ASSERT_TRUE(choice("out", phones));
    ASSERT_TRUE(model.world.server().removeDevice(model.world.headphones));
    // Settling inside the condition renders again on every poll, so the lookup sees the list as it
    // stands after the inventory has dropped the device.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        settle();
        return !choice("out", phones);
    }));
    EXPECT_EQ(tool("out")->list()->buttons().size(), model.outputDevices().size());
    // Losing an entry must not close the list that the user has open.
    EXPECT_TRUE(listShown("out"));
}

TEST_F(CanvasRail, EngagedAnAppAddedFromTheRailIsHeardOnceThroughTheMix)
{
    model.chain().addChannel(AppSource { model.world.appB }, QStringLiteral("B"));
    // The mix goes to USB while app A plays at the speakers by itself, so the two paths can be
    // measured apart.
    model.chain().setOutputs({ usbUID() }, MasterChainController::mainID);
    show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    run(0.5);
    EXPECT_GT(heard(model.world.speakers), 0.2); // A still plays at its own output

    clickTool("app");
    // The app is added while the chain is already engaged, so the mix has to take it in without
    // being stopped and started.
    click(choice("app", appID(model.world.appA)));
    ASSERT_EQ(model.chain().channels().size(), 2u);
    run(1.0);
    // Muted at its own output, heard through the mix.
    EXPECT_LT(heard(model.world.speakers), 0.005);
    EXPECT_NEAR(heard(model.world.usb), MixWorld::kToneLevel, 0.03);
}

} // namespace
} // namespace olbrix::test
