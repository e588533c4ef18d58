#include "ui/routing/blocks/RoutingCanvasBadge.h"

#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"

#include <QPainter>

namespace olbrix::RoutingCanvasBadge {

void paint(QPainter& painter, const QPointF& topLeft, double size, const QString& symbol, const QColor& tint)
{
    const QRectF tile(topLeft, QSizeF(size, size));
    DesignPaint::fillRounded(painter, tile, size * 0.25, DesignPaint::withOpacity(tint, 0.14));
    const double glyph = size * 0.55;
    Symbols::paint(
        painter, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), symbol, tint);
}

} // namespace olbrix::RoutingCanvasBadge
