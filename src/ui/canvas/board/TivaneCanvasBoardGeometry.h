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
// The smallest zoom at which a tile's smallest text (its 10-point subtitle) still shows at 8
// points, which reads.
inline constexpr double kReadableZoom = 0.8;
// Board points a press must travel before it pans.
inline constexpr double kPanThreshold = 2;

QPointF toBoard(const View& view, QPointF world);
QPointF toWorld(const View& view, QPointF board);

// Centres `bounds` in the viewport with 24 points of margin at the tighter side; none for a
// rectangle of 1 point or less, or a viewport of 60 points or less, in either dimension.
std::optional<View> fit(const QRectF& bounds, const QSizeF& viewport);
// An empty mix's panel and the graph, placed so that neither covers the other: the panel at the
// left of the board or at its top, whichever leaves the graph larger, and the graph fitted into
// the rest as `fit` does, but never below `kReadableZoom`. Where that leaves the graph larger than
// its part, it overflows the board's far side, never the panel, and the user pans to the rest.
// None where `fit` gives none.
struct PanelArrangement {
    // The panel's top-left corner, in board points.
    QPointF panel;
    View view;
    friend bool operator==(const PanelArrangement&, const PanelArrangement&) = default;
};
std::optional<PanelArrangement> fitBesidePanel(
    const QRectF& bounds, const QSizeF& viewport, const QSizeF& panel);
// The least board on which `fit` shows the whole graph at `kReadableZoom`.
QSizeF readableRoom(const QRectF& bounds);
// The least board on which `fitBesidePanel` shows the panel and the whole graph at
// `kReadableZoom`: of the two arrangements, the one that asks least beyond `board`. A board given
// this much as its minimum makes a window too small for it scroll rather than cut the tiles.
QSizeF roomBesidePanel(const QRectF& bounds, const QSizeF& panel, const QSizeF& board);
// The empty mix's panel with its buttons in one column, and in two.
struct PanelSizes {
    QSizeF oneColumn;
    QSizeF twoColumns;
};
// The least board on which the graph and the panel in one of its forms read whole: the smaller of
// the two rooms beside the panel.
QSizeF roomBesideEitherPanel(const QRectF& bounds, const PanelSizes& panels, const QSizeF& board);
// How many columns the panel shows on `board`: one where that room fits the board, else two where
// that panel fits the board's width, else one.
int panelColumns(const QRectF& bounds, const PanelSizes& panels, const QSizeF& board);
// Zooms by `step`, keeping the world point at the viewport's centre where it is.
View stepZoom(const View& view, double step, const QSizeF& viewport);
// The view `magnification` times the one a gesture began with, keeping the world point under
// the gesture's start where it was.
View magnify(const View& base, double magnification, QPointF anchor);
// "105%": the nearest whole percent, halves away from zero.
QString zoomPercent(double zoom);
// Whether every node's column lies whole inside the viewport under `view`.
bool showsEveryNode(const TivaneCanvasGraph& graph, const View& view, const QSizeF& viewport);
// Node ids in order and the layout's direction: the board fits again when it changes.
QString fitKey(const TivaneCanvasGraph& graph);

} // namespace TivaneCanvasBoardGeometry

} // namespace olbrix
