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
    setFont(WidgetStyle::weighted(WidgetStyle::caption2(), QFont::DemiBold));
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

QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text) + 2 * padX, metrics.height() + 2 * padY };
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = m_tint;
    fill.setAlphaF(0.18f * m_tint.alphaF());
    painter.fillPath(capsule, fill);
    // The tint as text, darkened or lightened as far as it reads on its own fill over the window.
    const QColor shownFill = Contrast::shownOver(fill, palette().color(backgroundRole()));
    painter.setPen(Contrast::readableOver(m_tint, shownFill));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

} // namespace olbrix
