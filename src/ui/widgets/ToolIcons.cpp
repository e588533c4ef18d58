#include "ui/widgets/ToolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace olbrix::ToolIcons {
namespace {

void draw(QPainter& p, Symbol symbol, const QColor& colour, double s)
{
    QPen pen(colour, s / 10.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    switch (symbol) {
    case Symbol::recordCircle:
        p.drawEllipse(box);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(box.adjusted(s * 0.18, s * 0.18, -s * 0.18, -s * 0.18));
        break;
    case Symbol::stopFill:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(box.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08), s * 0.1, s * 0.1);
        break;
    case Symbol::checkmarkCircle:
        p.drawEllipse(box);
        p.drawPolyline(QPolygonF(
            { QPointF(s * 0.32, s * 0.52), QPointF(s * 0.45, s * 0.65), QPointF(s * 0.68, s * 0.36) }));
        break;
    case Symbol::exclamationTriangle: {
        p.drawPolygon(QPolygonF(
            { QPointF(s * 0.5, s * 0.1), QPointF(s * 0.92, s * 0.86), QPointF(s * 0.08, s * 0.86) }));
        p.drawLine(QPointF(s * 0.5, s * 0.38), QPointF(s * 0.5, s * 0.6));
        p.drawPoint(QPointF(s * 0.5, s * 0.73));
        break;
    }
    case Symbol::magnifyingGlass:
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.52, s * 0.52));
        p.drawLine(QPointF(s * 0.57, s * 0.57), QPointF(s * 0.88, s * 0.88));
        break;
    case Symbol::arrowClockwise: {
        p.drawArc(box.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05), 100 * 16, -300 * 16);
        QPainterPath head;
        head.moveTo(s * 0.5, s * 0.02);
        head.lineTo(s * 0.72, s * 0.16);
        head.lineTo(s * 0.5, s * 0.3);
        p.drawPath(head);
        break;
    }
    }
}

QIcon drawn(Symbol symbol, const QColor& colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, symbol, colour, size);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon icon(Symbol symbol, const QColor& colour, int size)
{
    // One icon for each look, made once: the style caches an icon's drawings under the icon's own
    // key, which Qt 6.4 keeps after the drawing goes, so a new icon for each window opened would
    // grow. The looks are a few per desktop palette; the bound only guards against a stream of them.
    // Never freed: the pixmaps would go after the application that made them.
    static auto* made = new QHash<quint64, QIcon>;
    constexpr qsizetype kMostLooks = 256;
    const quint64 look = (quint64(colour.rgba()) << 32) | (quint64(symbol) << 16) | quint64(size & 0xffff);
    if (const auto found = made->constFind(look); found != made->cend())
        return *found;
    if (made->size() >= kMostLooks)
        made->clear();
    return *made->insert(look, drawn(symbol, colour, size));
}

} // namespace olbrix::ToolIcons
