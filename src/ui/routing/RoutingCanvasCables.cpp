/*
 * Turns routing data and card rectangles into cable end points, then into paths for painting.
 * `cables` walks the channels and then the destinations; for each, a helper finds the upper card,
 * applies its drag offset, gathers the lower cards it reaches and appends a wire to each one that
 * has a rectangle. Both helpers share the same fan and focus rules. `curves` and `dots` read just
 * the finished wires, so they need neither the routing nor the focus.
 */
#include "ui/routing/RoutingCanvasCables.h"

#include <algorithm>

namespace olbrix::RoutingCanvasCables {
namespace {

using RoutingCanvasBoard::placed;
using Kind = RoutingCanvasFocus::Kind;

bool focused(const std::optional<RoutingCanvasFocus>& focus, Kind kind, const QString& payload)
{
    // No focus at all gives false, so every cable is then cold.
    return focus && focus->is(kind, payload);
}

// The start of the i-th of k cables leaving `from`'s bottom edge; (k − 1)/2 in double, so two
// cables sit at ±7.
QPointF fanned(const QRectF& from, qsizetype i, qsizetype k)
{
    // One cable leaves from the middle and three at −14, 0 and 14. Integer division would turn the
    // 1/2 for two cables into 0 and put them at 0 and 14, off centre.
    const double shift = (static_cast<double>(i) - static_cast<double>(k - 1) / 2.0) * kFanStep;
    return { from.center().x() + shift, from.bottom() };
}

QPointF topMiddle(const QRectF& rect)
{
    return { rect.center().x(), rect.top() };
}

// The destinations the channel plays to, in destination order.
std::vector<const MixDestination*> routedTo(
    const MixChannel& channel, const std::vector<MixDestination>& destinations)
{
    std::vector<const MixDestination*> routed;
    // Walking the destinations rather than the channel's ids sets the order, and an id without a
    // destination drops out. The pointers refer into `destinations`, which must outlive the result
    // unchanged.
    for (const auto& destination : destinations)
        if (channel.destinationIDs.contains(destination.id))
            routed.push_back(&destination);
    return routed;
}

// The destination's outputs among the used devices, in output order.
QStringList usedTargets(const MixDestination& destination, const QList<AudioDeviceInfo>& usedDevices)
{
    QStringList targets;
    for (const auto& uid : destination.outputUIDs) {
        // Outputs without a used device are dropped here, before the caller counts the targets, so
        // they take no place in the fan.
        const bool used = std::any_of(usedDevices.begin(), usedDevices.end(),
            [&](const AudioDeviceInfo& device) { return device.uid == uid; });
        if (used)
            targets.append(uid);
    }
    return targets;
}

void addSourceCables(QList<RoutingCanvasWire>& wires, const MixChannel& channel,
    const std::vector<MixDestination>& destinations, const RoutingCanvasGeometry& geometry,
    const std::optional<RoutingCanvasFocus>& focus, const RoutingCanvasBoard::Offsets& moved)
{
    const auto source = geometry.sources.constFind(channel.id);
    // A channel that the layout gave no rectangle has nowhere to start a cable.
    if (source == geometry.sources.cend())
        return;
    const QRectF from = placed(*source, RoutingCanvasBoard::sourceKey(channel.id), moved);
    const std::vector<const MixDestination*> routed = routedTo(channel, destinations);
    const auto k = static_cast<qsizetype>(routed.size());
    for (qsizetype i = 0; i < k; ++i) {
        const MixDestination& destination = *routed[static_cast<std::size_t>(i)];
        const auto mix = geometry.mixes.constFind(destination.id);
        // A mix without a rectangle still keeps its place in the fan, because `i` and `k` count
        // it: if the middle one of three is missing, the others stay at −14 and 14.
        if (mix == geometry.mixes.cend())
            continue;
        const QRectF to = placed(*mix, RoutingCanvasBoard::mixKey(destination.id), moved);
        // Either end is enough: a focused source lights its own cables, and a focused mix lights
        // those coming in from every source. `addOutputCables` lights the mix's outgoing ones by
        // the same rule.
        const bool hot
            = focused(focus, Kind::source, channel.id) || focused(focus, Kind::mix, destination.id);
        wires.append({ fanned(from, i, k), topMiddle(to), hot });
    }
}

void addOutputCables(QList<RoutingCanvasWire>& wires, const MixDestination& destination,
    const QList<AudioDeviceInfo>& usedDevices, const RoutingCanvasGeometry& geometry,
    const std::optional<RoutingCanvasFocus>& focus, const RoutingCanvasBoard::Offsets& moved)
{
    const auto mix = geometry.mixes.constFind(destination.id);
    if (mix == geometry.mixes.cend())
        return;
    const QRectF from = placed(*mix, RoutingCanvasBoard::mixKey(destination.id), moved);
    // The fan is counted over used devices alone: three stored outputs with one unused give k = 2,
    // so the cables leave at ±7.
    const QStringList targets = usedTargets(destination, usedDevices);
    const qsizetype k = targets.size();
    for (qsizetype i = 0; i < k; ++i) {
        const auto device = geometry.devices.constFind(targets[i]);
        if (device == geometry.devices.cend())
            continue;
        const QRectF to = placed(*device, RoutingCanvasBoard::deviceKey(targets[i]), moved);
        // A focused device lights the cables from every mix that plays to it, but not the source
        // cables above those mixes.
        const bool hot
            = focused(focus, Kind::mix, destination.id) || focused(focus, Kind::device, targets[i]);
        wires.append({ fanned(from, i, k), topMiddle(to), hot });
    }
}

} // namespace

QList<RoutingCanvasWire> cables(const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& usedDevices,
    const RoutingCanvasGeometry& geometry, const std::optional<RoutingCanvasFocus>& focus,
    const RoutingCanvasBoard::Offsets& moved)
{
    // The order depends on the input alone, so unchanged input gives an equal list and
    // RoutingCanvasCableLayer::setWires can return early.
    QList<RoutingCanvasWire> wires;
    for (const auto& channel : channels)
        addSourceCables(wires, channel, destinations, geometry, focus, moved);
    for (const auto& destination : destinations)
        addOutputCables(wires, destination, usedDevices, geometry, focus, moved);
    return wires;
}

QPainterPath curves(const QList<RoutingCanvasWire>& wires)
{
    QPainterPath path;
    for (const auto& wire : wires) {
        // Signed on purpose. From (100, 50) to (160, 150), dy is 100 and the controls are (100,
        // 105) and (160, 95). If the lower card has been dragged above the upper one, dy is
        // negative and the curve leaves upwards.
        const double dy = wire.b.y() - wire.a.y();
        // Starts a new subpath; without it each cable would be joined to the end of the one
        // before.
        path.moveTo(wire.a);
        path.cubicTo(
            QPointF(wire.a.x(), wire.a.y() + 0.55 * dy), QPointF(wire.b.x(), wire.b.y() - 0.55 * dy), wire.b);
    }
    return path;
}

QPainterPath dots(const QList<RoutingCanvasWire>& wires)
{
    QPainterPath path;
    // Half the diameter, 2.6, taken off both coordinates centres the dot on the wire's end.
    const double r = kDotDiameter / 2.0;
    for (const auto& wire : wires)
        for (const QPointF& end : { wire.a, wire.b })
            path.addEllipse(QRectF(end.x() - r, end.y() - r, kDotDiameter, kDotDiameter));
    return path;
}

} // namespace olbrix::RoutingCanvasCables
