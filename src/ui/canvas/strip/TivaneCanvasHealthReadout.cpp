/*
 * Draws a coloured dot with a text beside it and reports the room both need as its size hint. The
 * horizontal policy is fixed, so the layout takes that hint as the width, and set has to announce
 * a text that may alter it.
 */
#include "ui/canvas/strip/TivaneCanvasHealthReadout.h"

#include "ui/canvas/TivaneCanvasFont.h"

#include <QFontMetrics>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kDot = 6;
constexpr int kGap = 7;

} // namespace

TivaneCanvasHealthReadout::TivaneCanvasHealthReadout(QWidget* parent)
    : QWidget(parent)
{
    setFont(TivaneCanvasFont::mono(10));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TivaneCanvasHealthReadout::set(const TivaneCanvasStripText::Health& health)
{
    if (health == m_health)
        return;
    // Compared before m_health is overwritten. A new colour alone needs just a repaint; after a
    // new text the layout would keep the old width without updateGeometry.
    const bool resized = health.text != m_health.text;
    m_health = health;
    if (resized)
        updateGeometry();
    update();
}

QSize TivaneCanvasHealthReadout::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(kDot + kGap + TivaneCanvasFont::width(font(), m_health.text), metrics.height());
}

void TivaneCanvasHealthReadout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_health.colour);
    painter.drawEllipse(QRectF(0, (height() - kDot) / 2.0, kDot, kDot));
    painter.setPen(m_health.colour);
    painter.drawText(QRect(kDot + kGap, 0, width() - kDot - kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
        m_health.text);
}

} // namespace olbrix
