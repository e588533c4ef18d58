#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"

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

View stepZoom(const View& view, double step, const QSizeF& viewport)
{
    const QPointF centre(viewport.width() * 0.5, viewport.height() * 0.5);
    const double zoom = std::clamp(view.zoom + step, kMinZoom, kMaxZoom);
    const QPointF world = (centre - view.pan) / view.zoom;
    return View { zoom, centre - world * zoom };
}

View magnify(const View& base, double magnification, QPointF anchor)
{
    const double zoom = std::clamp(base.zoom * magnification, kMinZoom, kMaxZoom);
    return View { zoom, anchor - (anchor - base.pan) / base.zoom * zoom };
}

QString zoomPercent(double zoom)
{
    return QString::number(std::llround(zoom * 100)) + QLatin1Char('%');
}

QString fitKey(const TivaneCanvasGraph& graph)
{
    QStringList ids;
    ids.reserve(qsizetype(graph.nodes.size()));
    for (const auto& node : graph.nodes)
        ids << node.id;
    return ids.join(QLatin1Char('|')) + (graph.vertical ? QStringLiteral("#v") : QStringLiteral("#h"));
}

} // namespace olbrix::TivaneCanvasBoardGeometry
