/*
 * Draws a named symbol centred in a fixed square, in its tint or, while pressed, in the text
 * colour. Clicks and key presses are left to `QAbstractButton`.
 */
#include "ui/canvas/blocks/TivaneCanvasSymbolButton.h"

#include "ui/palettes/Tivane.h"
#include "ui/symbols/Symbols.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace olbrix {

namespace {

constexpr int kPad = 4;

} // namespace

TivaneCanvasSymbolButton::TivaneCanvasSymbolButton(
    QString symbol, double points, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_points(points)
    , m_tint(tint)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TivaneCanvasSymbolButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    // The size depends on `m_points` alone, so a new symbol needs a repaint but no new layout.
    update();
}

QSize TivaneCanvasSymbolButton::sizeHint() const
{
    // Rounded up so the glyph is not cut: 9.5 points give 10 + 2 * 4 = 18 a side.
    const int side = int(std::ceil(m_points)) + 2 * kPad;
    return QSize(side, side);
}

void TivaneCanvasSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring shows which button the keyboard would press, as there is no other frame.
    if (hasFocus()) {
        painter.setPen(QPen(Tivane::accent, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    const QRectF glyph(QPointF(0, 0), QSizeF(m_points, m_points));
    Symbols::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()), m_symbol,
        isDown() ? Tivane::text : m_tint);
}

} // namespace olbrix
