/*
 * Turns a snapshot of the mix into the nodes, edges and positions of the canvas graph. A builder
 * that lives for one call adds sources, then each destination with its chain and outputs, then the
 * routes, the tools and the tool wires. Nodes and edges refer to each other by string ids made of
 * a prefix and the model's own id, so both sides must build them alike. Once the nodes are
 * complete they are laid out, and the positions the user moved are put on top.
 */
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include "app/chain/MixHealth.h"
#include "app/view/FigureText.h"
#include "core/OutputRouting.h"
#include "ui/canvas/graph/TivaneCanvasPinning.h"
#include "ui/canvas/graph/TivaneCanvasSnapshot.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/SourceKindLook.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace olbrix {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Used in both the node id and the edge id of an insert, so a change of format changes both.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Builds nodes and edges in the order the board paints and the strip counts them.
class Builder {
public:
    // Keeps a reference to the snapshot and pointers to its devices, so the snapshot must outlive
    // the builder and stay unchanged.
    explicit Builder(const TivaneCanvasSnapshot& snapshot)
        : m_snapshot(snapshot)
    {
        for (const auto& device : snapshot.devices) {
            // When a uid occurs twice, the first device wins.
            if (!m_devices.contains(device.uid))
                m_devices.insert(device.uid, &device);
            // The snapshot names the default output by device id, while the graph works with uids;
            // the first device with that id supplies the uid.
            if (!m_defaultOutputUID && snapshot.defaultOutputID && device.id == *snapshot.defaultOutputID)
                m_defaultOutputUID = device.uid;
        }
    }

    // Can run only once, since the graph is moved out at the end. The order of steps matters: the
    // tool wires look up output and bus nodes, and the layout needs the full node list.
    TivaneCanvasGraph run(TivaneCanvasLayout layout, const TivaneCanvasPositions& moved)
    {
        for (const auto& channel : m_snapshot.channels)
            addSource(channel);
        for (const auto& destination : m_snapshot.destinations)
            addDestination(destination);
        addRoutes();
        addClock();
        addMeterAndRecorder();
        addToolWires();

        m_graph.positions = TivaneCanvasGraph::layoutPositions(m_graph.nodes, layout);
        QSet<QString> pinned;
        // A moved position whose node is no longer in the graph is skipped, so a removed insert
        // leaves no stray entry that would widen the bounds.
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            if (m_graph.positions.contains(it.key())) {
                m_graph.positions.insert(it.key(), it.value());
                pinned.insert(it.key());
            }
        // Comes after the moved positions are in place, since it takes both them and the set of
        // their ids.
        TivaneCanvasPinning::keepClearOfPinned(m_graph.positions, pinned, m_graph.nodes, layout);
        m_graph.vertical = layout == TivaneCanvasLayout::rack;
        // The explicit move is needed because a member, unlike a local variable, would be copied
        // on return.
        return std::move(m_graph);
    }

private:
    void addNode(TivaneCanvasNode node) { m_graph.nodes.push_back(std::move(node)); }

    // The ends are not checked here; links() leaves out an edge with an end that has no position.
    void addEdge(const QString& id, const QString& from, const QString& to,
        std::optional<double> latency = std::nullopt, std::optional<QString> insertDestID = std::nullopt,
        bool isTool = false)
    {
        // Follows the member order of TivaneCanvasEdge, where isTool comes before latency, unlike
        // the parameters above.
        m_graph.edges.push_back({ id, from, to, isTool, latency, std::move(insertDestID) });
    }

    // Searches the nodes added so far, so the answer depends on when it is called.
    bool hasNode(const QString& id) const
    {
        return std::any_of(m_graph.nodes.begin(), m_graph.nodes.end(),
            [&](const TivaneCanvasNode& node) { return node.id == id; });
    }

    // The subtitle starts with the gain and then shows one of two things: why the source is absent
    // or, while the mix is engaged, its peak. Absence wins, and node.peak is then left unset.
    void addSource(const MixChannel& channel)
    {
        const SourceKindLook& look = sourceKindLook(channel.kind);
        TivaneCanvasNode node;
        node.id = QStringLiteral("src.") + channel.id;
        node.kind = { TivaneCanvasKind::Source { channel.id } };
        node.title = channel.name;
        node.mark = look.mark.toString();
        node.kindLabel = look.heading.toString();
        node.subtitle = FigureText::gain(channel.gain);
        if (const auto absence = m_snapshot.absentSources.find(channel.id);
            absence != m_snapshot.absentSources.end())
            node.subtitle += kDot + absence->second;
        else if (m_snapshot.isEngaged) {
            const auto peak = m_snapshot.sourcePeaks.find(channel.id);
            // A source with no measured peak yet counts as silent, so the tile shows a level as
            // soon as the mix is engaged.
            const float value = peak == m_snapshot.sourcePeaks.end() ? 0.0f : peak->second;
            node.subtitle += kDot + FigureText::peakLevel(value);
            node.peak = value;
        }
        node.glyph = look.symbol.toString();
        node.tint = TivaneCanvasPalette::input;
        node.depth = 0;
        addNode(std::move(node));
    }

    // Adds the bus, its inserts or an empty rack, and its outputs, joined from left to right.
    // Missing latency and plug-in delay count as 0, which shows neither a wire label nor a badge.
    void addDestination(const MixDestination& destination)
    {
        const auto latencyEntry = m_snapshot.latencyMs.find(destination.id);
        const double latency = latencyEntry == m_snapshot.latencyMs.end() ? 0 : latencyEntry->second;
        const auto delayEntry = m_snapshot.pluginDelayMs.find(destination.id);
        const double pluginDelay = delayEntry == m_snapshot.pluginDelayMs.end() ? 0 : delayEntry->second;
        const qsizetype fed = MixHealth::feeders(destination, m_snapshot.channels);

        TivaneCanvasNode bus;
        bus.id = QStringLiteral("bus.") + destination.id;
        bus.kind = { TivaneCanvasKind::Bus { destination.id } };
        bus.title = destination.name;
        bus.mark = destination.isMain ? QStringLiteral("BUS") : QStringLiteral("SND");
        bus.kindLabel = destination.isMain ? QStringLiteral("ROUTING \u00B7 Main bus")
                                           : QStringLiteral("ROUTING \u00B7 Send");
        bus.subtitle = QStringLiteral("sums ") + QString::number(fed);
        bus.glyph = destination.isMain ? QStringLiteral("rectangle.3.group")
                                       : QStringLiteral("arrow.up.right.square");
        bus.tint = TivaneCanvasPalette::routing;
        bus.depth = 1;
        // Fed by nothing, or playing to no device present: either way its audio goes nowhere.
        bus.warn = fed == 0 || MixHealth::goesNowhere(destination, m_snapshot.devices);
        addNode(std::move(bus));

        // Id of the node the next wire starts from. With two inserts it goes from the bus to the
        // first and then the second insert, so the wires are bus to first, first to second, and
        // second to each output.
        QString tail = QStringLiteral("bus.") + destination.id;
        const auto& inserts = destination.chain.slotList();
        for (std::size_t i = 0; i < inserts.size(); ++i) {
            const auto& slot = inserts[i];
            TivaneCanvasNode plugin;
            plugin.id = QStringLiteral("plug.") + destination.id + QLatin1Char('.') + uuidText(slot.id);
            plugin.kind = { TivaneCanvasKind::Plugin { destination.id, slot.id } };
            plugin.title = slot.name;
            // Numbered from 1 and padded to two digits: the first insert reads 01, the tenth 10.
            plugin.mark = QString::asprintf("%02d", int(i + 1));
            plugin.kindLabel = QStringLiteral("INSERT \u00B7 ") + slot.manufacturer;
            plugin.subtitle = slot.isBypassed ? QStringLiteral("bypassed") : slot.manufacturer;
            // Something is wrong with it: the tile is marked and says why.
            if (const auto warning = m_snapshot.insertWarnings.find(slot.id);
                warning != m_snapshot.insertWarnings.end()) {
                // Replaces the text set above, so a bypassed insert with a warning shows the
                // warning.
                plugin.subtitle = warning->second;
                plugin.warn = true;
            }
            plugin.glyph = QStringLiteral("dial.low");
            plugin.tint = TivaneCanvasPalette::insert;
            plugin.depth = 2;
            // The chain's own delay on its last insert; the wires out carry the whole latency.
            if (i + 1 == inserts.size() && pluginDelay > 0)
                plugin.latencyBadge = FigureText::addedDelay(pluginDelay);
            // Copied before the node is moved from, because the edge and the next tail still need
            // it.
            const QString id = plugin.id;
            addNode(std::move(plugin));
            // Only the wire out of the bus, i == 0, carries the destination id; the wires between
            // inserts carry none.
            addEdge(QStringLiteral("e.plug.") + destination.id + QLatin1Char('.') + uuidText(slot.id), tail,
                id, std::nullopt, i == 0 ? std::optional<QString>(destination.id) : std::nullopt);
            tail = id;
        }
        // With no inserts a placeholder takes the chain's place, so the outputs still hang on a
        // node at depth 2. Its wire comes straight from the bus and so carries the destination id,
        // as the first insert's would.
        if (inserts.empty()) {
            TivaneCanvasNode rack;
            rack.id = QStringLiteral("rack.") + destination.id;
            rack.kind = { TivaneCanvasKind::Rack { destination.id } };
            rack.title = QStringLiteral("Rack");
            rack.mark = QStringLiteral("FX");
            rack.kindLabel = QStringLiteral("INSERTS \u00B7 ") + destination.name + QStringLiteral(" chain");
            rack.subtitle = QStringLiteral("empty \u00B7 drop plug-in");
            rack.glyph = QStringLiteral("slider.vertical.3");
            rack.tint = TivaneCanvasPalette::insert;
            rack.depth = 2;
            addNode(std::move(rack));
            addEdge(QStringLiteral("e.rack.") + destination.id, tail,
                QStringLiteral("rack.") + destination.id, std::nullopt, destination.id);
            tail = QStringLiteral("rack.") + destination.id;
        }

        for (const auto& uid : destination.outputUIDs) {
            const QString nodeID = QStringLiteral("out.") + uid;
            // Destinations that play to the same device share one node, and each adds its own
            // wire. The edge id contains the destination id, which keeps those wires apart.
            if (!hasNode(nodeID))
                addNode(outputNode(destination, uid));
            // Each wire out of the chain carries the destination's whole latency; zero or less
            // gives no label.
            addEdge(QStringLiteral("e.out.") + destination.id + QLatin1Char('.') + uid, tail, nodeID,
                latency > 0 ? std::optional<double>(latency) : std::nullopt);
        }
    }

    // The first destination to play to a device decides its subtitle.
    TivaneCanvasNode outputNode(const MixDestination& destination, const QString& uid) const
    {
        // Null when the device is not in the snapshot. The node is still added, marked with a
        // warning, so the routing to it stays visible.
        const AudioDeviceInfo* device = m_devices.value(uid, nullptr);
        TivaneCanvasNode node;
        node.id = QStringLiteral("out.") + uid;
        node.kind = { TivaneCanvasKind::Output { uid } };
        node.title = device ? device->name : QStringLiteral("Missing device");
        node.mark = QStringLiteral("OUT");
        node.kindLabel = QStringLiteral("OUTPUTS \u00B7 Output Device");
        // Lower case serves the subtitle and also lets the search for hdmi below match whatever
        // case the display name uses.
        const QString transport = device ? device->transport.displayName().toLower() : QString();
        node.subtitle = device ? transport : QStringLiteral("not connected");
        // Drift is shown only when the destination plays to more than one output.
        if (destination.outputUIDs.size() > 1)
            node.subtitle += driftOn(destination.id, uid) ? QStringLiteral(" \u00B7 drift on")
                                                          : QStringLiteral(" \u00B7 drift off");
        const auto pad = destination.outputDelayMs.find(uid);
        const double delay = pad == destination.outputDelayMs.end() ? 0 : pad->second;
        // Pads of half a millisecond or less are not shown.
        if (delay > 0.5)
            node.subtitle += kDot + FigureText::addedDelayPad(delay);
        node.glyph = transport.contains(QStringLiteral("hdmi")) ? QStringLiteral("tv")
                                                                : QStringLiteral("hifispeaker");
        node.tint = TivaneCanvasPalette::output;
        node.depth = 3;
        node.warn = device == nullptr;
        return node;
    }

    // A destination or output with no entry counts as off.
    bool driftOn(const QString& destinationID, const QString& uid) const
    {
        const auto destination = m_snapshot.driftEnabled.find(destinationID);
        if (destination == m_snapshot.driftEnabled.end())
            return false;
        const auto flag = destination->second.find(uid);
        return flag != destination->second.end() && flag->second;
    }

    bool destinationExists(const QString& id) const
    {
        return std::any_of(m_snapshot.destinations.begin(), m_snapshot.destinations.end(),
            [&](const MixDestination& destination) { return destination.id == id; });
    }

    // Adds the wires from sources to buses. It runs after all sources and destinations, so these
    // edges follow the chain edges in the list.
    void addRoutes()
    {
        for (const auto& channel : m_snapshot.channels) {
            QStringList ids(channel.destinationIDs.begin(), channel.destinationIDs.end());
            // Sorting fixes the order of a channel's wires whatever order its ids are stored in,
            // so equal mixes give equal edge lists.
            std::sort(ids.begin(), ids.end());
            // A channel may still name a destination that is gone; such an id gets no wire.
            for (const auto& id : ids)
                if (destinationExists(id))
                    addEdge(QStringLiteral("e.") + channel.id + QLatin1Char('.') + id,
                        QStringLiteral("src.") + channel.id, QStringLiteral("bus.") + id);
        }
    }

    // Main's clock as the audio has it: the clock master the user chose for Main when there is
    // one, else the default output when Main plays to it, else Main's first output.
    void addClock()
    {
        // The first destination marked as main is used. Without one the output list is empty, and
        // the preferred clock falls back to the default output.
        const MixDestination* main = nullptr;
        for (const auto& destination : m_snapshot.destinations)
            if (destination.isMain && !main)
                main = &destination;
        const QStringList outputs = main ? main->outputUIDs : QStringList();
        const std::optional<QString> preferred
            = main && main->preferredClockUID ? main->preferredClockUID : m_defaultOutputUID;
        // The clock is read from the route rather than from `preferred`, since the preferred
        // device need not be among Main's outputs.
        const OutputRoute route = OutputRouting::route(outputs, preferred);

        QString routeText = QStringLiteral("no output");
        // A direct route is clocked by its only device and an aggregate by its main one; an
        // aggregate with two others reads "2 follow". With neither, clockUID stays empty and the
        // text says there is no output.
        if (const auto* direct = route.asDirect()) {
            routeText = QStringLiteral("direct");
            m_graph.clockUID = direct->uid;
        } else if (const auto* aggregate = route.asAggregate()) {
            routeText = QString::number(aggregate->others.size()) + QStringLiteral(" follow");
            m_graph.clockUID = aggregate->main;
        }
        if (m_graph.clockUID) {
            // If the clock device is not in the snapshot, label and sample rate keep their initial
            // values while clockUID stays set.
            if (const AudioDeviceInfo* device = m_devices.value(*m_graph.clockUID, nullptr)) {
                m_graph.clockLabel = device->name;
                m_graph.sampleRate = device->nominalSampleRate;
            }
        }

        TivaneCanvasNode node;
        node.id = QStringLiteral("clk");
        node.kind = { TivaneCanvasKind::Clock {} };
        node.title = m_graph.clockLabel;
        node.mark = QStringLiteral("CLK");
        node.kindLabel = QStringLiteral("CLOCK \u00B7 Clock Master");
        node.subtitle = routeText;
        node.glyph = QStringLiteral("clock");
        node.tint = TivaneCanvasPalette::clock;
        // Keeps the node out of the depth groups, so no depth is set on it.
        node.isTool = true;
        addNode(std::move(node));
    }

    void addMeterAndRecorder()
    {
        // True only when a capture exists, which is what allows the capture to be dereferenced for
        // the peak and the elapsed time below.
        const bool recording = m_snapshot.capture && m_snapshot.capture->isRecording;

        TivaneCanvasNode meter;
        meter.id = QStringLiteral("mtr");
        meter.kind = { TivaneCanvasKind::Meter {} };
        meter.title = QStringLiteral("Meter");
        meter.mark = QStringLiteral("MTR");
        meter.kindLabel = QStringLiteral("MONITOR \u00B7 Meter");
        meter.subtitle = recording ? QStringLiteral("peak ") + FigureText::peak(m_snapshot.capture->peak)
                                   : QStringLiteral("idle");
        meter.glyph = QStringLiteral("chart.bar");
        meter.tint = TivaneCanvasPalette::monitor;
        meter.isTool = true;
        addNode(std::move(meter));

        TivaneCanvasNode recorder;
        recorder.id = QStringLiteral("rec");
        recorder.kind = { TivaneCanvasKind::Recorder {} };
        recorder.title = QStringLiteral("Recorder");
        recorder.mark = QStringLiteral("REC");
        recorder.kindLabel = QStringLiteral("OUTPUTS \u00B7 Recorder");
        recorder.subtitle
            = recording ? FigureText::seconds(m_snapshot.capture->elapsed) : QStringLiteral("idle");
        recorder.glyph = QStringLiteral("record.circle");
        recorder.tint = TivaneCanvasPalette::output;
        recorder.isTool = true;
        addNode(std::move(recorder));
    }

    // Must run after the other nodes are added, because it finds its targets among them.
    void addToolWires()
    {
        QStringList outputs;
        // Covers the outputs of all destinations, so the clock is wired to each output node and
        // not just to Main's.
        for (const auto& node : m_graph.nodes)
            if (std::holds_alternative<TivaneCanvasKind::Output>(node.kind.value))
                outputs.push_back(node.id);
        for (const auto& id : outputs)
            addEdge(
                QStringLiteral("t.clk.") + id, QStringLiteral("clk"), id, std::nullopt, std::nullopt, true);
        const QString mainBus = QStringLiteral("bus.main");
        // The node id is made from the destination's id, so the meter and recorder get wires only
        // when a destination with the id main exists.
        if (hasNode(mainBus)) {
            addEdge(
                QStringLiteral("t.mtr"), QStringLiteral("mtr"), mainBus, std::nullopt, std::nullopt, true);
            addEdge(
                QStringLiteral("t.rec"), QStringLiteral("rec"), mainBus, std::nullopt, std::nullopt, true);
        }
    }

    // Held by reference: the builder copies from the snapshot but does not own it.
    const TivaneCanvasSnapshot& m_snapshot;
    // By uid; the pointers lead into the snapshot's device list.
    QHash<QString, const AudioDeviceInfo*> m_devices;
    std::optional<QString> m_defaultOutputUID;
    TivaneCanvasGraph m_graph;
};

} // namespace

// The builder is gone when this returns, so the snapshot has to stay alive only for the call.
TivaneCanvasGraph TivaneCanvasGraph::build(
    const TivaneCanvasSnapshot& snapshot, TivaneCanvasLayout layout, const TivaneCanvasPositions& moved)
{
    return Builder(snapshot).run(layout, moved);
}

// Null for no id as well as for an unknown one, so a selection whose node has gone needs no check
// of its own. The pointer leads into `nodes` and is lost when that vector changes or the graph is
// replaced.
const TivaneCanvasNode* TivaneCanvasGraph::node(const std::optional<QString>& id) const
{
    if (!id)
        return nullptr;
    for (const auto& candidate : nodes)
        if (candidate.id == *id)
            return &candidate;
    return nullptr;
}

} // namespace olbrix
