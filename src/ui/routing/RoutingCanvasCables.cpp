#include "ui/routing/RoutingCanvasCables.h"

namespace olbrix::RoutingCanvasCables {
namespace {

using RoutingCanvasBoard::placed;
using Kind = RoutingCanvasFocus::Kind;

bool focused(const std::optional<RoutingCanvasFocus>& focus, Kind kind, const QString& payload)
{
    return focus && focus->is(kind, payload);
}

// The start of the i-th of k cables leaving `from`'s bottom edge; (k − 1)/2 in double, so two
// cables sit at ±7.
QPointF fanned(const QRectF& from, qsizetype i, qsizetype k)
{
    const double shift = (static_cast<double>(i) - static_cast<double>(k - 1) / 2.0) * kFanStep;
    return { from.center().x() + shift, from.bottom() };
}

QPointF topMiddle(const QRectF& rect)
{
    return { rect.center().x(), rect.top() };
}

} // namespace

// Over the complexity bound: one pass over the diagram's cards in drawing order; it splits with the
// diagram's layout next.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
QList<RoutingCanvasWire> cables(const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& usedDevices,
    const RoutingCanvasGeometry& geometry, const std::optional<RoutingCanvasFocus>& focus,
    const RoutingCanvasBoard::Offsets& moved)
{
    QList<RoutingCanvasWire> wires;
    for (const auto& channel : channels) {
        const auto source = geometry.sources.constFind(channel.id);
        if (source == geometry.sources.cend())
            continue;
        const QRectF from = placed(*source, RoutingCanvasBoard::sourceKey(channel.id), moved);
        std::vector<const MixDestination*> routed;
        for (const auto& destination : destinations)
            if (channel.destinationIDs.contains(destination.id))
                routed.push_back(&destination);
        const auto k = static_cast<qsizetype>(routed.size());
        for (qsizetype i = 0; i < k; ++i) {
            const MixDestination& destination = *routed[static_cast<std::size_t>(i)];
            const auto mix = geometry.mixes.constFind(destination.id);
            if (mix == geometry.mixes.cend())
                continue;
            const QRectF to = placed(*mix, RoutingCanvasBoard::mixKey(destination.id), moved);
            const bool hot
                = focused(focus, Kind::source, channel.id) || focused(focus, Kind::mix, destination.id);
            wires.append({ fanned(from, i, k), topMiddle(to), hot });
        }
    }
    for (const auto& destination : destinations) {
        const auto mix = geometry.mixes.constFind(destination.id);
        if (mix == geometry.mixes.cend())
            continue;
        const QRectF from = placed(*mix, RoutingCanvasBoard::mixKey(destination.id), moved);
        QStringList targets;
        for (const auto& uid : destination.outputUIDs)
            for (const auto& device : usedDevices)
                if (device.uid == uid) {
                    targets.append(uid);
                    break;
                }
        const qsizetype k = targets.size();
        for (qsizetype i = 0; i < k; ++i) {
            const auto device = geometry.devices.constFind(targets[i]);
            if (device == geometry.devices.cend())
                continue;
            const QRectF to = placed(*device, RoutingCanvasBoard::deviceKey(targets[i]), moved);
            const bool hot
                = focused(focus, Kind::mix, destination.id) || focused(focus, Kind::device, targets[i]);
            wires.append({ fanned(from, i, k), topMiddle(to), hot });
        }
    }
    return wires;
}

QPainterPath curves(const QList<RoutingCanvasWire>& wires)
{
    QPainterPath path;
    for (const auto& wire : wires) {
        const double dy = wire.b.y() - wire.a.y();
        path.moveTo(wire.a);
        path.cubicTo(
            QPointF(wire.a.x(), wire.a.y() + 0.55 * dy), QPointF(wire.b.x(), wire.b.y() - 0.55 * dy), wire.b);
    }
    return path;
}

QPainterPath dots(const QList<RoutingCanvasWire>& wires)
{
    QPainterPath path;
    const double r = kDotDiameter / 2.0;
    for (const auto& wire : wires)
        for (const QPointF& end : { wire.a, wire.b })
            path.addEllipse(QRectF(end.x() - r, end.y() - r, kDotDiameter, kDotDiameter));
    return path;
}

} // namespace olbrix::RoutingCanvasCables
