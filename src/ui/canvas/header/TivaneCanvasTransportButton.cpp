#include "ui/canvas/header/TivaneCanvasTransportButton.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"

#include <QFontMetrics>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kPadX = 13;
constexpr int kPadY = 6;
constexpr int kDot = 9;
constexpr int kGap = 8;

QFont titleFont()
{
    return TivaneCanvasFont::system(11.5);
}

} // namespace

TivaneCanvasTransportButton::TivaneCanvasTransportButton(
    const TivaneCanvasHeaderText::TransportLook& look, QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLook(look);
}

void TivaneCanvasTransportButton::setLook(const TivaneCanvasHeaderText::TransportLook& look)
{
    if (look == m_look)
        return;
    const bool resized = look.text != m_look.text;
    m_look = look;
    setText(look.text);
    if (resized)
        updateGeometry();
    update();
}

QSize TivaneCanvasTransportButton::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    return QSize(2 * kPadX + kDot + kGap + TivaneCanvasFont::width(titleFont(), m_look.text),
        std::max(metrics.height(), kDot) + 2 * kPadY);
}

void TivaneCanvasTransportButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TivaneCanvasFrame::paint(
        painter, QRectF(rect()), 7, m_look.fill, hasFocus() ? Tivane::text : m_look.border);
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.dot);
    painter.drawEllipse(QRectF(kPadX, middle - kDot / 2.0, kDot, kDot));
    painter.setFont(titleFont());
    painter.setPen(m_look.content);
    painter.drawText(QRect(kPadX + kDot + kGap, 0, width() - kPadX - kDot - kGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
}

} // namespace olbrix
