#include "ui/routing/blocks/RoutingCanvasBadge.h"

#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QPainter>

namespace olbrix::RoutingCanvasBadge {

void paint(QPainter& painter, const QPointF& topLeft, double size, const QString& symbol, const QColor& tint)
{
    const QRectF tile(topLeft, QSizeF(size, size));
    const QColor fill = DesignPaint::withOpacity(tint, 0.14);
    DesignPaint::fillRounded(painter, tile, size * 0.25, fill);
    const double glyph = size * 0.55;
    // Its thin strokes read as small text does (a symbol's 3:1 left the waveform and speaker at
    // 3.1:1 as drawn): the colour at 5:1 on the tinted tile as it shows on the card.
    const QPalette palette = QApplication::palette();
    const QColor under = Contrast::shownOver(
        fill, Contrast::shownOver(WidgetStyle::quinary(palette), palette.color(QPalette::Window)));
    Symbols::paint(painter, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
        symbol, Contrast::readableInk(tint, under, Contrast::kSmallText));
}

} // namespace olbrix::RoutingCanvasBadge
