/*
 * Paints a dot and a word in a frame from a look handed in from outside, which holds the text and
 * the colours. A new look is compared with the held one, stored, and followed by a repaint, with a
 * new layout only when the text differs. The size hint and the paint share the same offsets and
 * have to change together.
 */
#include "ui/canvas/header/TivaneCanvasTransportButton.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"

#include <QFontMetrics>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kTransportPadX = 13;
constexpr int kTransportPadY = 6;
constexpr int kTransportDot = 9;
constexpr int kTransportGap = 8;

QFont transportFont()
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
    // Goes through the setter once the button is set up, so the first look takes the same path as
    // later ones.
    setLook(look);
}

void TivaneCanvasTransportButton::setLook(const TivaneCanvasHeaderText::TransportLook& look)
{
    if (look == m_look)
        return;
    // Has to be worked out before the new look is stored, or the two texts would be equal. Colours
    // alone do not change the size.
    const bool resized = look.text != m_look.text;
    m_look = look;
    // The base class gets the text as well, though the paint and the size hint read it from the
    // look.
    setText(look.text);
    if (resized)
        updateGeometry();
    update();
}

QSize TivaneCanvasTransportButton::sizeHint() const
{
    const QFontMetrics metrics(transportFont());
    // A text 40 wide gives 26 + 9 + 8 + 40 = 83. The height follows the font unless the dot is
    // taller.
    return QSize(2 * kTransportPadX + kTransportDot + kTransportGap
            + TivaneCanvasFont::width(transportFont(), m_look.text),
        std::max(metrics.height(), kTransportDot) + 2 * kTransportPadY);
}

void TivaneCanvasTransportButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus replaces the border colour in the drawing only; the held look keeps its own border for
    // when focus leaves.
    TivaneCanvasFrame::paint(
        painter, QRectF(rect()), 7, m_look.fill, hasFocus() ? Tivane::text : m_look.border);
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.dot);
    painter.drawEllipse(QRectF(kTransportPadX, middle - kTransportDot / 2.0, kTransportDot, kTransportDot));
    painter.setFont(transportFont());
    painter.setPen(m_look.content);
    // The text starts at 13 + 9 + 8 = 30. In a button 83 wide its box is 53: the 40 of the text
    // and the right padding of 13.
    painter.drawText(QRect(kTransportPadX + kTransportDot + kTransportGap, 0,
                         width() - kTransportPadX - kTransportDot - kTransportGap, height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
}

} // namespace olbrix
