#include "ui/widgets/Badge.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/WidgetStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace olbrix {

namespace {
constexpr int padX = 6;
constexpr int padY = 2;
} // namespace

QFont Badge::font()
{
    return WidgetStyle::weighted(WidgetStyle::caption2(), QFont::DemiBold);
}

QSize Badge::size() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY };
}

void Badge::paint(QPainter& painter, const QRectF& box, const QColor& background) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = tint;
    fill.setAlphaF(0.18f * tint.alphaF());
    painter.fillPath(capsule, fill);
    // The tint as text, darkened or lightened as far as it reads on its own fill over the background.
    const QColor shownFill = Contrast::shownOver(fill, background);
    painter.setPen(Contrast::readableOver(tint, shownFill));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace olbrix
