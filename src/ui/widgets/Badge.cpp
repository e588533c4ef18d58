#include "ui/widgets/Badge.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace olbrix {

namespace {
constexpr int padX = 6;
constexpr int padY = 2;
} // namespace

Badge::Badge(QString text, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_tint(tint)
{
    setFont(badgeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void Badge::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

QFont Badge::badgeFont()
{
    return WidgetStyle::weighted(WidgetStyle::caption2(), QFont::DemiBold);
}

QSize Badge::sizeFor(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return { metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY };
}

void Badge::paint(
    QPainter& painter, const QRectF& box, const QString& text, const QColor& tint, const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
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

QSize Badge::sizeHint() const
{
    return sizeFor(font(), m_text);
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_text, m_tint, palette().color(backgroundRole()));
}

} // namespace olbrix
