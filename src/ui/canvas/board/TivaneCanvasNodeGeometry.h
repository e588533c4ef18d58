#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>

namespace olbrix {

struct TivaneCanvasGraph;
struct TivaneCanvasNode;

// Where a node's tile, ports, hit area and level bar lie, in world points, from the top-left
// corner of its 132-point column.
namespace TivaneCanvasNodeGeometry {

inline constexpr double kPortDiameter = 12;
// World points a press on a port must travel before it patches.
inline constexpr double kLinkThreshold = 2;
inline constexpr double kLevelBarWidth = 56;

enum class Port { left, right, top, bottom };
inline constexpr std::array<Port, 4> allPorts { Port::left, Port::right, Port::top, Port::bottom };

QRectF tileRect(QPointF position);
// The column: the tile, 9 points, and two text lines under it.
QRectF columnRect(QPointF position);
QPointF portCentre(QPointF position, Port port);
QRectF portRect(QPointF position, Port port);
// A drop lands on a node within 12 points of its column's sides, 16 above its tile and down to
// 92 points below the column's top.
QRectF hitRect(QPointF position);
// The first node in graph order, other than `excludedID`, whose hit rectangle holds `world`.
const TivaneCanvasNode* dropTarget(
    const TivaneCanvasGraph& graph, QPointF world, const std::optional<QString>& excludedID);

struct LevelBar {
    double width = 2;
    // Above 0.95: drawn in the alarm colour.
    bool hot = false;
    friend bool operator==(const LevelBar&, const LevelBar&) = default;
};
LevelBar levelBar(float peak);

} // namespace TivaneCanvasNodeGeometry

} // namespace olbrix
