#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace olbrix::TivaneCanvasWireGeometry {

struct Controls {
    QPointF first;
    QPointF second;
    friend bool operator==(const Controls&, const Controls&) = default;
};

// A side wire leaves and enters horizontally, at least 45 points out; a vertical one leaves
// downwards and enters from above, at least 40 points out.
Controls controls(QPointF from, QPointF to, bool vertical);
QPainterPath path(QPointF from, QPointF to, bool vertical);

// The wire's control group, in world points, left to right and centred on `mid` (a lone button
// from `mid` − (9, 9)); each item only when the wire has it.
struct Chip {
    std::optional<QRectF> insert;
    std::optional<QRectF> latency;
    std::optional<QRectF> disconnect;
    bool isEmpty() const { return !insert && !latency && !disconnect; }
};
inline constexpr double kChipButton = 19;
// `latencyLabel` is the label's size with its padding; none when the wire shows no latency.
Chip chip(QPointF mid, bool hasInsert, std::optional<QSizeF> latencyLabel, bool hasDisconnect);
// Latency above 8 ms is drawn in the output colour.
bool latencyWarns(double milliseconds);

struct Grid {
    double spacing = 0;
    // The top-left dot; both coordinates in (−spacing, 0].
    QPointF first;
};
// None while the dots would be 11 points apart or closer.
std::optional<Grid> grid(double zoom, QPointF pan);

} // namespace olbrix::TivaneCanvasWireGeometry
