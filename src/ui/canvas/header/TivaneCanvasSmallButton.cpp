/*
 * Paints a flat text button from the state its base class keeps: QAbstractButton handles clicks
 * and keys, and the paint reads only its text, focus and pressed state. The size hint measures
 * with the font the paint uses, so the title fits the frame.
 */
#include "ui/canvas/header/TivaneCanvasSmallButton.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QFontMetrics>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kSmallPadX = 11;
constexpr int kSmallPadY = 6;

QFont smallButtonFont()
{
    return TivaneCanvasFont::system(11.5);
}

} // namespace

TivaneCanvasSmallButton::TivaneCanvasSmallButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TivaneCanvasSmallButton::sizeHint() const
{
    const QFontMetrics metrics(smallButtonFont());
    // The padding counts on both sides: a title 30 wide gives a button 52 wide.
    return QSize(TivaneCanvasFont::width(smallButtonFont(), text()) + 2 * kSmallPadX,
        metrics.height() + 2 * kSmallPadY);
}

void TivaneCanvasSmallButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Focus shows in the border and a press in the fill, so both can be seen at once.
    const QColor border = hasFocus() ? Tivane::accent : Tivane::lineSoft;
    TivaneCanvasFrame::paint(
        painter, QRectF(rect()), 7, isDown() ? Tivane::lineSoft : Tivane::raised, border);
    painter.setFont(smallButtonFont());
    painter.setPen(TivaneCanvasPalette::label);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace olbrix
