#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasBoard.h"
#include "ui/routing/RoutingCanvasFocus.h"
#include "ui/routing/RoutingCanvasLayout.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <optional>
#include <vector>

namespace olbrix {

// One cable, from the bottom edge of the upper card to the top edge of the lower one, in board
// points; hot when it touches the focused card.
struct RoutingCanvasWire {
    QPointF a;
    QPointF b;
    bool isHot = false;
    friend bool operator==(const RoutingCanvasWire&, const RoutingCanvasWire&) = default;
};

namespace RoutingCanvasCables {

inline constexpr double kFanStep = 14;
inline constexpr double kDotDiameter = 5.2;

// Every source cable (by source, then by destination order, Main first), then every output
// cable (by destination, then by output order), between the moved cards. Cables leaving one card
// fan out 14 points apart about its bottom edge's middle.
QList<RoutingCanvasWire> cables(const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& usedDevices,
    const RoutingCanvasGeometry& geometry, const std::optional<RoutingCanvasFocus>& focus,
    const RoutingCanvasBoard::Offsets& moved);

// One cubic per wire, leaving a and arriving at b vertically (controls at ±0.55·dy).
QPainterPath curves(const QList<RoutingCanvasWire>& wires);
// A 5.2-point dot at both ends of every wire.
QPainterPath dots(const QList<RoutingCanvasWire>& wires);

} // namespace RoutingCanvasCables
} // namespace olbrix
