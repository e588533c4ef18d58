#pragma once

#include "ui/canvas/board/TivaneCanvasWireGeometry.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace olbrix {

// How a node's face is drawn: its photo when one loaded, else the symbol.
struct TivaneCanvasTileLook {
    std::optional<QImage> photo;
    QString symbol;

    friend bool operator==(const TivaneCanvasTileLook&, const TivaneCanvasTileLook&) = default;
};

// Draws the board's pieces. Everything but the grid is drawn in world points: the caller sets
// the painter's transform to the board's zoom and pan.
namespace TivaneCanvasBoardPainter {

// The dot grid over a board of `size`, in board points; only the dots the painter's clip shows.
void paintGrid(QPainter& painter, const QSizeF& size, double zoom, QPointF pan);
void paintWire(QPainter& painter, const TivaneCanvasGraph::Link& link, bool engaged);
// The dashed line of a patch drag from a node's right port to the pointer.
void paintRubberBand(QPainter& painter, QPointF from, QPointF to);
void paintChip(
    QPainter& painter, const TivaneCanvasGraph::Link& link, const TivaneCanvasWireGeometry::Chip& chip);
// "%.1f ms"; the label's size with its padding.
QString latencyText(double milliseconds);
QSizeF latencyLabelSize(const QString& text);
void paintTile(QPainter& painter, const TivaneCanvasNode& node, QPointF position, bool selected,
    bool showPorts, const TivaneCanvasTileLook& look);

} // namespace TivaneCanvasBoardPainter

} // namespace olbrix
