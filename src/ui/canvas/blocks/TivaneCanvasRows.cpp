/*
 * Paints a list of key and value lines in one widget, with no child per line. `setRows` swaps the
 * list and repaints, while the size hints and the painting share `entryHeight`, so the room asked
 * for matches what is drawn. The key has its place first, up to half the width, and the value gets
 * what is left.
 */
#include "ui/canvas/blocks/TivaneCanvasRows.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace olbrix {

namespace {

const QColor kKeyColour(0x8D, 0x8D, 0x9B);
constexpr int kPadX = 11;
constexpr int kPadY = 9;

QFont keyFont()
{
    return TivaneCanvasFont::system(11.5);
}

QFont valueFont()
{
    return TivaneCanvasFont::mono(11);
}

} // namespace

TivaneCanvasRows::TivaneCanvasRows(std::vector<TivaneCanvasRow> rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TivaneCanvasRows::setRows(std::vector<TivaneCanvasRow> rows)
{
    if (rows == m_rows)
        return;
    // Each line has the same height whatever its text, so only a change in their number alters the
    // size asked for.
    const bool resized = rows.size() != m_rows.size();
    m_rows = std::move(rows);
    if (resized)
        updateGeometry();
    update();
}

int TivaneCanvasRows::entryHeight() const
{
    return std::max(QFontMetrics(keyFont()).height(), QFontMetrics(valueFont()).height()) + 2 * kPadY;
}

QSize TivaneCanvasRows::sizeHint() const
{
    const int n = int(m_rows.size());
    // The gaps lie between lines only: three lines of 32 ask for 3 * 32 + 2 = 98. No lines ask for
    // no height.
    return QSize(200, n == 0 ? 0 : n * entryHeight() + (n - 1));
}

QSize TivaneCanvasRows::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void TivaneCanvasRows::paintEvent(QPaintEvent*)
{
    if (m_rows.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    painter.save();
    // Clipping rounds the outer corners of the first and last tiles, which are filled as plain
    // rectangles.
    painter.setClipPath(shape);
    const int height = entryHeight();
    const QFontMetrics keyMetrics(keyFont());
    const QFontMetrics valueMetrics(valueFont());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QRect entry(0, int(i) * (height + 1), width(), height);
        painter.fillRect(entry, TivaneCanvasPalette::tile);
        const QRect inner = entry.adjusted(kPadX, 0, -kPadX, 0);
        const auto& row = m_rows[i];
        // Whole pixels that hold the key: a rounded-down advance would cut a key that fits.
        const int keyWidth = std::min(TivaneCanvasFont::width(keyFont(), row.key), inner.width() / 2);
        painter.setFont(keyFont());
        painter.setPen(kKeyColour);
        painter.drawText(QRect(inner.left(), inner.top(), keyWidth, inner.height()),
            Qt::AlignLeft | Qt::AlignVCenter, keyMetrics.elidedText(row.key, Qt::ElideRight, keyWidth));
        // At a width of 200 the inner width is 178; a key of 60 leaves 178 - 60 - 10 = 108 for the
        // value.
        const int valueWidth = std::max(0, inner.width() - keyWidth - 10);
        painter.setFont(valueFont());
        painter.setPen(row.tint);
        // `right()` is the last pixel inside, hence the + 1. Eliding on the left keeps the end of
        // a long value.
        painter.drawText(QRect(inner.right() - valueWidth + 1, inner.top(), valueWidth, inner.height()),
            Qt::AlignRight | Qt::AlignVCenter, valueMetrics.elidedText(row.value, Qt::ElideLeft, valueWidth));
    }
    // The outline comes after the clip is lifted, or the outer half of its stroke would be cut
    // away.
    painter.restore();
    painter.setPen(QPen(Tivane::line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace olbrix
