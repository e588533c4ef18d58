/*
 * Works out zoom and pan for the drawing area, and the room an empty mix needs for its graph and
 * panel. A view maps world to board points by scaling and then adding the pan, which is in board
 * units, so every function that picks a zoom derives a matching pan. Panel placement tries the
 * graph to the right of the panel and below it, then compares the two. Nothing is kept between
 * calls: views and sizes come in as arguments and go out as results.
 */
#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"

#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace olbrix::TivaneCanvasBoardGeometry {

QPointF toBoard(const View& view, QPointF world)
{
    return world * view.zoom + view.pan;
}

QPointF toWorld(const View& view, QPointF board)
{
    return (board - view.pan) / view.zoom;
}

// No view comes back for bounds of 1 or less, or a board side of 60 or less; the negated test also
// turns away NaN. The pan centres the graph: with x 100, width 400, zoom 0.5 and a board 600 wide
// it is 200 - 50 = 150, putting the edges at 200 and 400.
std::optional<View> fit(const QRectF& bounds, const QSizeF& viewport)
{
    const double bw = bounds.width();
    const double bh = bounds.height();
    const double w = viewport.width();
    const double h = viewport.height();
    if (!(bw > 1 && bh > 1 && w > 60 && h > 60))
        return std::nullopt;
    const double zoom = std::clamp(std::min((w - 48) / bw, (h - 48) / bh), kMinZoom, kFitMaxZoom);
    return View { zoom,
        QPointF((w - bw * zoom) / 2 - bounds.x() * zoom, (h - bh * zoom) / 2 - bounds.y() * zoom) };
}

namespace {

// Half of the 48 that `fit` takes off each axis, so both kinds of fit leave the same border.
constexpr double kMargin = 24;

struct Placement {
    PanelArrangement arrangement;
    // The share of the graph's area that lies on the board.
    double shown = 0;
};

// The graph fitted into `area`; along `away` (the axis leading from the panel) a graph too large
// for the area starts at its near edge, so the overflow goes past the board's far side.
Placement placeIn(
    const QRectF& bounds, const QRectF& area, const QSizeF& viewport, QPointF panel, bool awayIsX)
{
    // An empty mix's few tiles are what a new user reads first: on a small board they stay
    // readable and run past its far side rather than shrink to a picture.
    const double zoom = std::clamp(std::min((area.width() - 2 * kMargin) / bounds.width(),
                                       (area.height() - 2 * kMargin) / bounds.height()),
        kReadableZoom, kFitMaxZoom);
    const double w = bounds.width() * zoom;
    const double h = bounds.height() * zoom;
    double x = area.left() + (area.width() - w) / 2;
    double y = area.top() + (area.height() - h) / 2;
    if (awayIsX)
        x = std::max(x, area.left() + kMargin);
    else
        y = std::max(y, area.top() + kMargin);
    // Measured against the whole board, not `area`: a graph 400 wide starting at 300 on a board
    // 500 wide shows 200, a share of 0.5 if its full height is visible.
    const double shownW = std::clamp(std::min(x + w, viewport.width()) - std::max(x, 0.0), 0.0, w);
    const double shownH = std::clamp(std::min(y + h, viewport.height()) - std::max(y, 0.0), 0.0, h);
    return Placement { { panel, View { zoom, QPointF(x - bounds.x() * zoom, y - bounds.y() * zoom) } },
        (shownW * shownH) / (w * h) };
}

} // namespace

std::optional<PanelArrangement> fitBesidePanel(
    const QRectF& bounds, const QSizeF& viewport, const QSizeF& panel)
{
    // Only the size check matters here and the view is dropped; it keeps zero-sized bounds out of
    // the divisions in `placeIn`.
    if (!fit(bounds, viewport))
        return std::nullopt;
    const double w = viewport.width();
    const double h = viewport.height();
    const QPointF leftPanel(kMargin, std::max(0.0, (h - panel.height()) / 2));
    const double leftEdge = kMargin + panel.width();
    const Placement beside
        = placeIn(bounds, QRectF(leftEdge, 0, std::max(0.0, w - leftEdge), h), viewport, leftPanel, true);
    const QPointF topPanel(std::max(0.0, (w - panel.width()) / 2), kMargin);
    const double topEdge = kMargin + panel.height();
    const Placement above
        = placeIn(bounds, QRectF(0, topEdge, w, std::max(0.0, h - topEdge)), viewport, topPanel, false);
    // The larger zoom wins. Both zooms can be clamped to the same limit, so exact equality is a
    // real case; then the larger visible share decides, and a full tie goes to the panel on the
    // left.
    const auto better = [](const Placement& a, const Placement& b) {
        if (a.arrangement.view.zoom != b.arrangement.view.zoom)
            return a.arrangement.view.zoom > b.arrangement.view.zoom;
        return a.shown >= b.shown;
    };
    return better(beside, above) ? beside.arrangement : above.arrangement;
}

QSizeF readableRoom(const QRectF& bounds)
{
    return QSizeF(
        bounds.width() * kReadableZoom + 2 * kMargin, bounds.height() * kReadableZoom + 2 * kMargin);
}

// `w` and `h` already hold a margin on both sides, so one margin separates panel and graph, as in
// `fitBesidePanel`. On an 800 by 600 board, 900 by 500 overflows by 100 and 700 by 750 by 150, so
// the first is returned.
QSizeF roomBesidePanel(const QRectF& bounds, const QSizeF& panel, const QSizeF& board)
{
    const double w = readableRoom(bounds).width();
    const double h = readableRoom(bounds).height();
    const QSizeF beside(kMargin + panel.width() + w, std::max(h, panel.height() + 2 * kMargin));
    const QSizeF above(std::max(w, panel.width() + 2 * kMargin), kMargin + panel.height() + h);
    const auto beyond = [&board](const QSizeF& room) {
        return std::max(0.0, room.width() - board.width()) + std::max(0.0, room.height() - board.height());
    };
    return beyond(beside) <= beyond(above) ? beside : above;
}

QSizeF roomBesideEitherPanel(const QRectF& bounds, const PanelSizes& panels, const QSizeF& board)
{
    const QSizeF one = roomBesidePanel(bounds, panels.oneColumn, board);
    const QSizeF two = roomBesidePanel(bounds, panels.twoColumns, board);
    return two.width() * two.height() < one.width() * one.height() ? two : one;
}

// Two columns are used only when one column's room overflows the board and the wider panel still
// fits across it; the graph may overflow even then.
int panelColumns(const QRectF& bounds, const PanelSizes& panels, const QSizeF& board)
{
    const QSizeF one = roomBesidePanel(bounds, panels.oneColumn, board);
    if (one.width() <= board.width() && one.height() <= board.height())
        return 1;
    return panels.twoColumns.width() + 2 * kMargin <= board.width() ? 2 : 1;
}

// Holds the world point at the board's centre still: centre 400, pan 100 and zoom 1 give world
// 300, so zoom 1.5 needs pan -50.
View stepZoom(const View& view, double step, const QSizeF& viewport)
{
    const QPointF centre(viewport.width() * 0.5, viewport.height() * 0.5);
    const double zoom = std::clamp(view.zoom + step, kMinZoom, kMaxZoom);
    const QPointF world = (centre - view.pan) / view.zoom;
    return View { zoom, centre - world * zoom };
}

// `magnification` is the total since `base`, not a step since the last call; feeding a result back
// in as `base` would compound it.
View magnify(const View& base, double magnification, QPointF anchor)
{
    const double zoom = std::clamp(base.zoom * magnification, kMinZoom, kMaxZoom);
    return View { zoom, anchor - (anchor - base.pan) / base.zoom * zoom };
}

QString zoomPercent(double zoom)
{
    return QString::number(std::llround(zoom * 100)) + QLatin1Char('%');
}

bool showsEveryNode(const TivaneCanvasGraph& graph, const View& view, const QSizeF& viewport)
{
    const QRectF board(QPointF(0, 0), viewport);
    for (const QPointF& position : graph.positions) {
        const QRectF column = TivaneCanvasNodeGeometry::columnRect(position);
        if (!board.contains(QRectF(toBoard(view, column.topLeft()), toBoard(view, column.bottomRight()))))
            return false;
    }
    return true;
}

// Node order counts but positions do not, so dragging a tile leaves the key unchanged. Nodes a and
// b laid out horizontally give "a|b#h".
QString fitKey(const TivaneCanvasGraph& graph)
{
    QStringList ids;
    ids.reserve(qsizetype(graph.nodes.size()));
    for (const auto& node : graph.nodes)
        ids << node.id;
    return ids.join(QLatin1Char('|')) + (graph.vertical ? QStringLiteral("#v") : QStringLiteral("#h"));
}

} // namespace olbrix::TivaneCanvasBoardGeometry
