/*
 * Paints a one-line button in one of two styles, picked by `m_dashed`. The title is kept as the
 * base class's text, which sizing, painting and accessibility read; `set` changes title, tint and
 * style together and does nothing when all three are the same.
 */
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace olbrix {

namespace {

constexpr int kButtonPadX = 12;
constexpr int kButtonPadY = 10;

QFont buttonTitleFont()
{
    return TivaneCanvasFont::system(12);
}

} // namespace

TivaneCanvasWideButton::TivaneCanvasWideButton(
    const QString& title, const QColor& tint, bool dashed, QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus, and with it the canvas's keys, on the board.
    setFocusPolicy(Qt::TabFocus);
    set(title, tint, dashed);
}

void TivaneCanvasWideButton::set(const QString& title, const QColor& tint, bool dashed)
{
    if (title == text() && tint == m_tint && dashed == m_dashed)
        return;
    // The base class asks for a new layout when the text changes, so only the tint and the style
    // need the `update` below.
    setText(title);
    m_tint = tint;
    m_dashed = dashed;
    update();
}

QSize TivaneCanvasWideButton::sizeHint() const
{
    const QFontMetrics metrics(buttonTitleFont());
    return QSize(metrics.horizontalAdvance(text()) + 2 * kButtonPadX, metrics.height() + 2 * kButtonPadY);
}

QSize TivaneCanvasWideButton::minimumSizeHint() const
{
    // The width leaves out the title, so a long one does not hold its panel wide; painting elides
    // it instead. The height still fits a full line.
    return QSize(2 * kButtonPadX, sizeHint().height());
}

void TivaneCanvasWideButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dashed) {
        QPen pen(Tivane::lineSoft, 1);
        // Dash lengths count in pen widths: at a width of 1 this is 4 pixels drawn and 3 left
        // open.
        pen.setDashPattern({ 4, 3 });
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(TivaneCanvasPalette::hair, 1));
        painter.setBrush(TivaneCanvasPalette::tile);
    }
    painter.drawRoundedRect(frame, 8, 8);
    const QRect inner = rect().adjusted(kButtonPadX, 0, -kButtonPadX, 0);
    const QFontMetrics metrics(buttonTitleFont());
    painter.setFont(buttonTitleFont());
    painter.setPen(m_tint);
    QTextOption option((m_dashed ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // The title is elided to one line, and wrapping could still break it at a space where the
    // measured width is tight.
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(inner), metrics.elidedText(text(), Qt::ElideRight, inner.width()), option);
}

} // namespace olbrix
