/*
 * Checks what the graph builder makes of a mix snapshot: which nodes and edges appear, in what
 * order, and the texts, marks, tints and warnings they carry. Nearly all tests follow one path:
 * start from an empty mix, change a few snapshot fields, build in the flow layout, then look nodes
 * and edges up by id. Ids are made from a prefix and the mix's own ids, such as src., bus., rack.,
 * plug. and out. for nodes and e. or t. for edges, so tests and builder must agree on them.
 * Coordinates matter little here.
 */
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include "CanvasSnapshotFixture.h"
#include "app/view/FigureText.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using test::emptyMix;
using test::insert;
using test::outputDevice;
using test::source;

// Keeps the graph's order, so comparing with a list checks the order of the nodes as well as which
// ones exist.
QStringList nodeIDs(const TivaneCanvasGraph& graph)
{
    QStringList ids;
    for (const auto& node : graph.nodes)
        ids << node.id;
    return ids;
}

QStringList edgeIDs(const TivaneCanvasGraph& graph)
{
    QStringList ids;
    for (const auto& edge : graph.edges)
        ids << edge.id;
    return ids;
}

// A missing id fails the test but still returns a blank node, so the checks after it can run
// without reading through null. That node is static because a reference is returned; a found one
// belongs to the graph and must not be used after the graph is rebuilt.
const TivaneCanvasNode& nodeNamed(const TivaneCanvasGraph& graph, const QString& id)
{
    const TivaneCanvasNode* node = graph.node(id);
    EXPECT_NE(node, nullptr) << id.toStdString();
    static const TivaneCanvasNode none;
    return node ? *node : none;
}

// Returns null without failing the test, so that callers can check for presence or absence. A
// caller that reads through the result relies on the edge being there. The pointer leads into the
// graph's own list.
const TivaneCanvasEdge* edgeNamed(const TivaneCanvasGraph& graph, const QString& id)
{
    for (const auto& edge : graph.edges)
        if (edge.id == id)
            return &edge;
    return nullptr;
}

TEST(TivaneCanvasGraphTest, EmptyMixHasMainItsRackAndTheThreeTools)
{
    const auto graph = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::flow);

    EXPECT_EQ(nodeIDs(graph), QStringList({ "bus.main", "rack.main", "clk", "mtr", "rec" }));
    // There is no clock wire yet: those run to output nodes, and this mix has none. Meter and
    // recorder have their wires regardless.
    EXPECT_EQ(edgeIDs(graph), QStringList({ "e.rack.main", "t.mtr", "t.rec" }));
    const auto& bus = nodeNamed(graph, "bus.main");
    EXPECT_EQ(bus.subtitle, "sums 0");
    EXPECT_TRUE(bus.warn);
    EXPECT_EQ(bus.mark, "BUS");
    EXPECT_EQ(bus.kindLabel, QStringLiteral("ROUTING \u00B7 Main bus"));
    EXPECT_EQ(bus.tint, TivaneCanvasPalette::routing);
    const auto& rack = nodeNamed(graph, "rack.main");
    EXPECT_EQ(rack.subtitle, QStringLiteral("empty \u00B7 drop plug-in"));
    EXPECT_EQ(rack.kindLabel, QStringLiteral("INSERTS \u00B7 Main chain"));
    // The wire into an empty rack names the destination whose chain a plug-in dropped there would
    // join.
    EXPECT_EQ(edgeNamed(graph, "e.rack.main")->insertDestID, "main");
    const auto& clock = nodeNamed(graph, "clk");
    EXPECT_EQ(clock.title, "none");
    EXPECT_EQ(clock.subtitle, "no output");
    EXPECT_TRUE(clock.isTool);
    EXPECT_EQ(nodeNamed(graph, "mtr").subtitle, "idle");
    EXPECT_EQ(nodeNamed(graph, "rec").subtitle, "idle");
    // With no output chosen there is no clock: a label for display, no uid, and a rate of 0.
    EXPECT_EQ(graph.clockLabel, "none");
    EXPECT_FALSE(graph.clockUID);
    EXPECT_EQ(graph.sampleRate, 0);
    EXPECT_FALSE(graph.vertical);
    // Of the two layouts tried here, the rack is the one marked vertical.
    EXPECT_TRUE(TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::rack).vertical);
}

TEST(TivaneCanvasGraphTest, SourcesShowGainAndWhileEngagedTheirPeak)
{
    // The mix is not engaged in this loop, so the subtitle is the gain alone and no peak is set,
    // whatever the gain.
    for (const float gain : { 0.0f, 0.0001f, 1.0f, 2.0f, 0.5f }) {
        auto snapshot = emptyMix();
        snapshot.channels.push_back(source("sys", "System Mix", SystemMixSource {}, gain));
        const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
        EXPECT_EQ(nodeNamed(graph, "src.sys").subtitle, FigureText::gain(gain)) << gain;
        EXPECT_FALSE(nodeNamed(graph, "src.sys").peak);
    }

    auto snapshot = emptyMix();
    snapshot.channels.push_back(source("app.7", "Player", AppSource { 7 }));
    snapshot.channels.push_back(source("dev.3", "Line In", InputDeviceSource { 3 }, 0.5f));
    snapshot.isEngaged = true;
    // Keyed by channel id, not by node id: "app.7" here belongs to the node "src.app.7". The line
    // input is left out on purpose, to be read as a peak of 0 once engaged.
    snapshot.sourcePeaks = { { "app.7", 0.5f } };
    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    const auto& app = nodeNamed(graph, "src.app.7");
    EXPECT_EQ(
        app.subtitle, FigureText::gain(1.0f) + QStringLiteral(" \u00B7 ") + FigureText::peakLevel(0.5f));
    EXPECT_EQ(app.peak, 0.5f);
    EXPECT_EQ(app.mark, "AP");
    EXPECT_EQ(app.glyph, "app");
    EXPECT_EQ(app.kindLabel, QStringLiteral("INPUTS \u00B7 App Source"));
    EXPECT_EQ(app.tint, TivaneCanvasPalette::input);
    const auto& line = nodeNamed(graph, "src.dev.3");
    EXPECT_EQ(
        line.subtitle, FigureText::gain(0.5f) + QStringLiteral(" \u00B7 ") + FigureText::peakLevel(0.0f));
    // While engaged, a channel without a measured peak shows 0 rather than none, so a set value
    // does not prove that sound arrived.
    EXPECT_EQ(line.peak, 0.0f);
    EXPECT_EQ(line.mark, "HW");
    EXPECT_EQ(line.glyph, "mic");
    EXPECT_EQ(nodeNamed(graph, "bus.main").subtitle, "sums 2");
    EXPECT_TRUE(nodeNamed(graph, "bus.main").warn) << "fed, but playing to no output";
}

// A mix goes nowhere when nothing feeds it, and when it plays to no device present now: none
// chosen, or its only one unplugged.
TEST(TivaneCanvasGraphTest, ABusGoingNowhereIsWarned)
{
    // The mix has a channel exactly when fed is true, and "usb" is the one device present. A
    // warning is due unless both hold: something feeds the bus, and at least one chosen output is
    // present. One unplugged output beside a working one is therefore no reason to warn.
    const struct {
        const char* what;
        bool fed;
        QStringList outputs;
        bool warned;
    } cases[] = {
        { "fed, playing", true, { "usb" }, false },
        { "fed, no output", true, {}, true },
        { "fed, its output unplugged", true, { "gone" }, true },
        { "fed, one of two outputs unplugged", true, { "gone", "usb" }, false },
        { "fed by nothing", false, { "usb" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto snapshot = emptyMix();
        snapshot.devices = { outputDevice(20, "usb", "USB") };
        snapshot.destinations[0].outputUIDs = c.outputs;
        if (c.fed)
            snapshot.channels.push_back(source("app.7", "Player", AppSource { 7 }));
        const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
        EXPECT_EQ(nodeNamed(graph, "bus.main").warn, c.warned);
    }
}

TEST(TivaneCanvasGraphTest, MainAndASendOnOneDeviceShareItsNode)
{
    auto snapshot = emptyMix();
    snapshot.devices = { outputDevice(20, "usb", "USB Interface") };
    snapshot.destinations[0].outputUIDs = { "usb" };
    auto send = test::sendDestination(1);
    send.outputUIDs = { "usb" };
    // The pad of 40 is set for the send alone, to tell whose settings the shared node shows.
    send.outputDelayMs = { { "usb", 40 } };
    snapshot.destinations.push_back(send);

    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    // The node is made once, for the first destination that plays to it, while each destination
    // gets its own wire to it.
    EXPECT_EQ(nodeIDs(graph).count("out.usb"), 1);
    EXPECT_TRUE(edgeNamed(graph, "e.out.main.usb"));
    EXPECT_TRUE(edgeNamed(graph, "e.out.send.1.usb"));
    const auto& usb = nodeNamed(graph, "out.usb");
    EXPECT_EQ(usb.title, "USB Interface");
    EXPECT_EQ(usb.subtitle, "usb"); // Main's view of it: no pad there
    EXPECT_EQ(usb.glyph, "hifispeaker");
    EXPECT_FALSE(usb.warn);
    const auto& sendBus = nodeNamed(graph, "bus.send.1");
    EXPECT_EQ(sendBus.mark, "SND");
    EXPECT_EQ(sendBus.glyph, "arrow.up.right.square");
    // Each destination is followed through to its outputs before the next begins. That is why
    // out.usb stands before the send's bus and is not listed again after the send's rack.
    EXPECT_EQ(nodeIDs(graph),
        QStringList(
            { "bus.main", "rack.main", "out.usb", "bus.send.1", "rack.send.1", "clk", "mtr", "rec" }));
    // The clock too has a single wire to the shared device, although two destinations play to it.
    EXPECT_EQ(edgeIDs(graph),
        QStringList({ "e.rack.main", "e.out.main.usb", "e.rack.send.1", "e.out.send.1.usb", "t.clk.out.usb",
            "t.mtr", "t.rec" }));
    EXPECT_EQ(graph.clockUID, "usb");
    EXPECT_EQ(graph.clockLabel, "USB Interface");
    EXPECT_EQ(graph.sampleRate, 48000);
    // With one output nothing has to follow the clock, so the text is "direct" instead of a count.
    EXPECT_EQ(nodeNamed(graph, "clk").subtitle, "direct");
}

TEST(TivaneCanvasGraphTest, AGoneDeviceIsMissingAndLeavesTheClockWithoutName)
{
    auto snapshot = emptyMix();
    snapshot.destinations[0].outputUIDs = { "gone" };

    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    const auto& gone = nodeNamed(graph, "out.gone");
    EXPECT_EQ(gone.title, "Missing device");
    EXPECT_EQ(gone.subtitle, "not connected");
    EXPECT_EQ(gone.glyph, "hifispeaker");
    EXPECT_TRUE(gone.warn);
    EXPECT_EQ(graph.clockLabel, "none");
    EXPECT_EQ(nodeNamed(graph, "clk").title, "none");
    // The uid is still the chosen one, while name and rate come from the device list and fall back
    // to "none" and 0. A set uid therefore does not mean that the device is present.
    EXPECT_EQ(graph.clockUID, "gone");
    EXPECT_EQ(graph.sampleRate, 0);
}

// A source whose program is not running says so instead of its peak (a bus whose outputs are all
// gone is warned as ABusGoingNowhereIsWarned tells).
TEST(TivaneCanvasGraphTest, ASourceNotRunningSaysSo)
{
    auto snapshot = emptyMix();
    snapshot.channels.push_back(source("app.7", "Player", AppSource { 7 }));
    snapshot.isEngaged = true;
    // Keyed by channel id, like the peaks. The text given here takes the place of the peak after
    // the gain, even though the mix is engaged.
    snapshot.absentSources["app.7"] = "not running";

    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    EXPECT_EQ(nodeNamed(graph, "src.app.7").subtitle,
        FigureText::gain(1.0f) + QStringLiteral(" \u00B7 not running"));
}

TEST(TivaneCanvasGraphTest, LatencyBadgesTheLastInsertAndEveryOutputWire)
{
    auto snapshot = emptyMix();
    snapshot.devices
        = { outputDevice(20, "usb", "USB"), outputDevice(21, "hdmi", "Display", AudioTransport::Kind::hdmi) };
    auto& main = snapshot.destinations[0];
    main.outputUIDs = { "usb", "hdmi" };
    // The middle insert is bypassed, yet it keeps its node and its number: the marks count places
    // in the chain, so the last is "03".
    main.chain = InsertChain({ insert("Trim"), insert("EQ", true), insert("Limiter") });
    // The inserts' own delay on the last insert; the whole latency on the wires out.
    snapshot.latencyMs = { { "main", 11.6 } };
    snapshot.pluginDelayMs = { { "main", 3.2 } };

    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    // Points into the graph's nodes, which stay put as long as this const graph lives. The order
    // is that of the chain.
    std::vector<const TivaneCanvasNode*> plugins;
    for (const auto& node : graph.nodes)
        if (std::holds_alternative<TivaneCanvasKind::Plugin>(node.kind.value))
            plugins.push_back(&node);
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_FALSE(plugins[0]->latencyBadge);
    EXPECT_FALSE(plugins[1]->latencyBadge);
    // The badge shows 3.2, the inserts' own delay. The 11.6 for the whole path belongs on the
    // output wires, checked below, and the two must not be swapped.
    EXPECT_EQ(plugins[2]->latencyBadge, "+3.2");
    EXPECT_EQ(plugins[0]->mark, "01");
    EXPECT_EQ(plugins[2]->mark, "03");
    EXPECT_EQ(plugins[1]->subtitle, "bypassed");
    EXPECT_EQ(plugins[0]->subtitle, "Acme");
    EXPECT_EQ(plugins[0]->kindLabel, QStringLiteral("INSERT \u00B7 Acme"));
    const auto slot = main.chain.slotList()[0].id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(plugins[0]->id, "plug.main." + slot);
    // The wire from the bus into the first insert is the one that names the destination; the loop
    // below checks that the two wires between inserts do not.
    EXPECT_EQ(edgeNamed(graph, "e.plug.main." + slot)->insertDestID, "main");
    EXPECT_EQ(edgeNamed(graph, "e.plug.main." + slot)->from, "bus.main");
    // The rack node stands in for an empty chain, so it goes once there are inserts, and the
    // output wires then leave the last insert instead.
    EXPECT_FALSE(graph.node("rack.main"));
    int second = 0;
    for (const auto& edge : graph.edges)
        if (edge.id.startsWith("e.plug.") && edge.id != "e.plug.main." + slot) {
            EXPECT_FALSE(edge.insertDestID);
            ++second;
        }
    EXPECT_EQ(second, 2);
    EXPECT_EQ(edgeNamed(graph, "e.out.main.usb")->latency, 11.6);
    EXPECT_EQ(edgeNamed(graph, "e.out.main.hdmi")->latency, 11.6);
    EXPECT_EQ(edgeNamed(graph, "e.out.main.usb")->from, plugins[2]->id);
    EXPECT_EQ(nodeNamed(graph, "out.hdmi").glyph, "tv");
    // The drift part appears because Main has two outputs. With one, as in the shared device test,
    // the subtitle is the transport alone.
    EXPECT_EQ(nodeNamed(graph, "out.hdmi").subtitle, QStringLiteral("hdmi \u00B7 drift off"));

    // A delay of 0 must leave badge and wire latency unset, not show them as zero.
    snapshot.latencyMs = { { "main", 0 } };
    snapshot.pluginDelayMs = { { "main", 0 } };
    const auto still = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    for (const auto& node : still.nodes)
        EXPECT_FALSE(node.latencyBadge);
    EXPECT_FALSE(edgeNamed(still, "e.out.main.usb")->latency);
}

TEST(TivaneCanvasGraphTest, AnInsertSomethingIsWrongWithIsWarnedAndSaysWhy)
{
    auto snapshot = emptyMix();
    auto& main = snapshot.destinations[0];
    main.chain = InsertChain({ insert("Fine"), insert("Loud"), insert("Crashed", true) });
    const auto& inserted = main.chain.slotList();
    // Warnings are keyed by slot id, so the ids are read from the chain that is already in the
    // snapshot.
    snapshot.insertWarnings
        = { { inserted[1].id, QStringLiteral("Silenced: it wrote samples beyond +60 dBFS.") },
              { inserted[2].id,
                  QStringLiteral("Bypassed: OLBRIX ended while it was running. Add it again to run it.") } };

    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);

    std::vector<const TivaneCanvasNode*> plugins;
    for (const auto& node : graph.nodes)
        if (std::holds_alternative<TivaneCanvasKind::Plugin>(node.kind.value))
            plugins.push_back(&node);
    ASSERT_EQ(plugins.size(), 3u);
    EXPECT_FALSE(plugins[0]->warn);
    EXPECT_EQ(plugins[0]->subtitle, "Acme");
    EXPECT_TRUE(plugins[1]->warn);
    // The warning text replaces the maker's name as subtitle. For the third insert it also wins
    // over "bypassed", which an insert switched off would otherwise show.
    EXPECT_EQ(plugins[1]->subtitle, "Silenced: it wrote samples beyond +60 dBFS.");
    EXPECT_TRUE(plugins[2]->warn);
    EXPECT_EQ(plugins[2]->subtitle, "Bypassed: OLBRIX ended while it was running. Add it again to run it.");
}

TEST(TivaneCanvasGraphTest, ClockFollowsTheDefaultOutputThenTheChosenMaster)
{
    auto snapshot = emptyMix();
    snapshot.devices = { outputDevice(20, "usb", "USB", AudioTransport::Kind::usb, 96000),
        outputDevice(21, "spk", "Speakers", AudioTransport::Kind::builtIn, 48000),
        outputDevice(22, "hp", "Headphones", AudioTransport::Kind::bluetooth, 44100) };
    // This is the device's number, 21 for the speakers, whereas outputs, drift and the chosen
    // clock go by uid.
    snapshot.defaultOutputID = 21;
    auto& main = snapshot.destinations[0];
    main.outputUIDs = { "usb", "spk", "hp" };
    snapshot.driftEnabled = { { "main", { { "usb", true }, { "spk", false }, { "hp", true } } } };

    auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    // Three outputs, one of them the clock, leave two that follow. The count stays the same when
    // another output becomes the clock.
    EXPECT_EQ(nodeNamed(graph, "clk").subtitle, "2 follow");
    EXPECT_EQ(graph.clockLabel, "Speakers");
    EXPECT_EQ(graph.clockUID, "spk");
    EXPECT_EQ(graph.sampleRate, 48000);
    EXPECT_EQ(nodeNamed(graph, "out.usb").subtitle, QStringLiteral("usb \u00B7 drift on"));
    EXPECT_EQ(nodeNamed(graph, "out.spk").subtitle, QStringLiteral("built-in \u00B7 drift off"));
    // Wires run to all three outputs, the clock device itself included, in the order in which the
    // outputs were chosen.
    EXPECT_EQ(
        edgeIDs(graph).filter("t.clk."), QStringList({ "t.clk.out.usb", "t.clk.out.spk", "t.clk.out.hp" }));

    // The audio runs on the master the user chose; the graph's clock says so too.
    main.preferredClockUID = "hp";
    graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(graph.clockLabel, "Headphones");
    EXPECT_EQ(graph.clockUID, "hp");
    EXPECT_EQ(graph.sampleRate, 44100);
    EXPECT_EQ(nodeNamed(graph, "clk").title, "Headphones");
    EXPECT_EQ(nodeNamed(graph, "clk").subtitle, "2 follow");

    // Without the default among the outputs and with no choice, the first output is the clock.
    main.preferredClockUID.reset();
    // No device has the number 99, so neither the user's choice nor the default can decide. The
    // clock is then "usb", and the rate changes with it to 96000.
    snapshot.defaultOutputID = 99;
    graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(graph.clockUID, "usb");
    EXPECT_EQ(graph.sampleRate, 96000);
}

TEST(TivaneCanvasGraphTest, DelayPadShowsFromAboveHalfAMillisecond)
{
    // The limit itself is excluded: 0.5 shows nothing, while 0.6 shows and is rounded to whole
    // milliseconds, giving +1ms.
    const std::pair<double, const char*> cases[] = {
        { 0, "usb" },
        { 0.5, "usb" },
        { 0.6, "usb \u00B7 +1ms" },
        { 400, "usb \u00B7 +400ms" },
    };
    for (const auto& [pad, subtitle] : cases) {
        auto snapshot = emptyMix();
        snapshot.devices = { outputDevice(20, "usb", "USB") };
        snapshot.destinations[0].outputUIDs = { "usb" };
        snapshot.destinations[0].outputDelayMs = { { "usb", pad } };
        const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
        // The expected text is a narrow string with a dot outside ASCII, so it is decoded as UTF-8
        // before comparing.
        EXPECT_EQ(nodeNamed(graph, "out.usb").subtitle, QString::fromUtf8(subtitle)) << pad;
    }

    // A missing device keeps its drift and pad parts.
    auto snapshot = emptyMix();
    // Two outputs are needed for the drift part to appear; a single gone one reads just "not
    // connected". The parts come in the order state, drift, pad.
    snapshot.destinations[0].outputUIDs = { "gone", "gone2" };
    snapshot.destinations[0].outputDelayMs = { { "gone", 12 } };
    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(
        nodeNamed(graph, "out.gone").subtitle, QStringLiteral("not connected \u00B7 drift off \u00B7 +12ms"));
}

TEST(TivaneCanvasGraphTest, RoutesInIdOrderSkipGoneDestinations)
{
    auto snapshot = emptyMix();
    snapshot.destinations.push_back(test::sendDestination(2));
    snapshot.destinations.push_back(test::sendDestination(10));
    snapshot.channels.push_back(
        source("sys", "System Mix", SystemMixSource {}, 1, { "send.2", "main", "send.10", "send.9" }));
    const auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    // Ids are ordered as text, so "send.10" comes before "send.2", whatever order the channel
    // lists them in. No destination "send.9" exists, so that route gives no edge.
    EXPECT_EQ(edgeIDs(graph).filter(QRegularExpression("^e\\.sys")),
        QStringList({ "e.sys.main", "e.sys.send.10", "e.sys.send.2" }));
    EXPECT_EQ(edgeNamed(graph, "e.sys.main")->from, "src.sys");
    EXPECT_EQ(edgeNamed(graph, "e.sys.main")->to, "bus.main");
    // Counts the channels routed to this bus, here the one source.
    EXPECT_EQ(nodeNamed(graph, "bus.send.2").subtitle, "sums 1");
}

TEST(TivaneCanvasGraphTest, CaptureFeedsMeterAndRecorderOnlyWhileRecording)
{
    auto snapshot = emptyMix();
    // Peak and seconds are filled in but recording is off, so both tools must stay idle in spite
    // of the values.
    snapshot.capture = TivaneCanvasSnapshot::Capture { false, 0.5f, 3.0 };
    auto graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(nodeNamed(graph, "mtr").subtitle, "idle");
    EXPECT_EQ(nodeNamed(graph, "rec").subtitle, "idle");

    // Now the values show, rounded for display: 0.456 to two decimals as 0.46 and 12.34 to one as
    // 12.3.
    snapshot.capture = TivaneCanvasSnapshot::Capture { true, 0.456f, 12.34 };
    graph = TivaneCanvasGraph::build(snapshot, TivaneCanvasLayout::flow);
    EXPECT_EQ(nodeNamed(graph, "mtr").subtitle, "peak 0.46");
    EXPECT_EQ(nodeNamed(graph, "rec").subtitle, "12.3 s");
    EXPECT_EQ(nodeNamed(graph, "rec").tint, TivaneCanvasPalette::output);
    EXPECT_EQ(nodeNamed(graph, "mtr").tint, TivaneCanvasPalette::monitor);
}

TEST(TivaneCanvasGraphTest, MovedPositionsOverrideKnownNodesOnly)
{
    // One id is in the graph and one is not. The known node takes the given point; the unknown one
    // must not add an entry, so five positions remain for the five nodes.
    const TivaneCanvasPositions moved { { "clk", QPointF(5, 6) }, { "src.gone", QPointF(1, 1) } };
    const auto graph = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::flow, moved);
    EXPECT_EQ(graph.positions.value("clk"), QPointF(5, 6));
    EXPECT_FALSE(graph.positions.contains("src.gone"));
    EXPECT_EQ(graph.positions.size(), 5);
    // A node that was not moved keeps its place from the layout, the same point the geometry test
    // expects.
    EXPECT_EQ(graph.positions.value("bus.main"), QPointF(218, 250));
}

TEST(TivaneCanvasGraphTest, NodeLookupFindsTheFirstWithThatId)
{
    const auto graph = TivaneCanvasGraph::build(emptyMix(), TivaneCanvasLayout::flow);
    // No id and an unknown id both give null, so a caller can pass an optional id straight in and
    // test just the result.
    EXPECT_EQ(graph.node(std::nullopt), nullptr);
    EXPECT_EQ(graph.node(QStringLiteral("nope")), nullptr);
    ASSERT_NE(graph.node(QStringLiteral("clk")), nullptr);
    EXPECT_EQ(graph.node(QStringLiteral("clk"))->mark, "CLK");
}

} // namespace
} // namespace olbrix
