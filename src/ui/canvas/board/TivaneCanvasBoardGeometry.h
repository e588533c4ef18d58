#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace olbrix {

struct TivaneCanvasGraph;

// The board's transform and the rules that move it. A world point p lies at board point
// p × zoom + pan.
namespace TivaneCanvasBoardGeometry {

struct View {
    double zoom = 0.9;
    // Where world (0, 0) lies on the board.
    QPointF pan;
    friend bool operator==(const View&, const View&) = default;
};

inline constexpr double kMinZoom = 0.4;
inline constexpr double kMaxZoom = 1.8;
// A fit never enlarges a small graph beyond this.
inline constexpr double kFitMaxZoom = 1.05;
inline constexpr double kZoomStep = 0.15;
// Board points a press must travel before it pans.
inline constexpr double kPanThreshold = 2;

QPointF toBoard(const View& view, QPointF world);
QPointF toWorld(const View& view, QPointF board);

// Centres `bounds` in the viewport with 24 points of margin at the tighter side; none for a
// rectangle of 1 point or less, or a viewport of 60 points or less, in either dimension.
std::optional<View> fit(const QRectF& bounds, const QSizeF& viewport);
// Zooms by `step`, keeping the world point at the viewport's centre where it is.
View stepZoom(const View& view, double step, const QSizeF& viewport);
// The view `magnification` times the one a gesture began with, keeping the world point under
// the gesture's start where it was.
View magnify(const View& base, double magnification, QPointF anchor);
// "105%": the nearest whole percent, halves away from zero.
QString zoomPercent(double zoom);
// Node ids in order and the layout's direction: the board fits again when it changes.
QString fitKey(const TivaneCanvasGraph& graph);

} // namespace TivaneCanvasBoardGeometry

} // namespace olbrix
