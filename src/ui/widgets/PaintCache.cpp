#include "ui/widgets/PaintCache.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace olbrix {

void PaintCache::stale(const QRect& rect)
{
    if (!m_allStale)
        m_stale += rect;
}

void PaintCache::staleAll()
{
    m_allStale = true;
    m_stale = QRegion();
}

void PaintCache::paint(QWidget& widget, const QRegion& region, const std::function<void(QPainter&)>& draw)
{
    QPainter onWidget(&widget);
    // At the pixel ratio of what it paints on: the screen's, or another's when the widget is
    // rendered into a picture of its own.
    const QPaintDevice* target = onWidget.paintEngine() ? onWidget.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = target ? target->devicePixelRatioF() : widget.devicePixelRatioF();
    const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        staleAll();
    }
    if (m_allStale || !m_stale.isEmpty()) {
        QPainter painter(&m_picture);
        if (!m_allStale)
            painter.setClipRegion(m_stale);
        // What a painter on the widget itself would start with.
        painter.setFont(widget.font());
        painter.setPen(widget.palette().color(widget.foregroundRole()));
        draw(painter);
        m_allStale = false;
        m_stale = QRegion();
    }
    onWidget.setClipRegion(region);
    // A copy, pixel for pixel.
    onWidget.drawPixmap(QPointF(0, 0), m_picture);
}

} // namespace olbrix
