/*
 * Draws a tagged read-out and works out the room it needs. A change to the tag, value, tint or dot
 * goes through one setter, which stops when nothing differs and otherwise asks for a new layout
 * and a repaint. The size hints and the painting use the same paddings, gaps and fonts, so a
 * change to one has to be made in the other.
 */
#include "ui/canvas/header/TivaneCanvasPill.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace olbrix {

namespace {

constexpr int kPillPadX = 11;
constexpr int kPillPadY = 5;
constexpr int kPillGap = 7;
constexpr int kPillDot = 6;

QFont tagFont()
{
    return TivaneCanvasFont::mono(10.5);
}

QFont valueFont()
{
    return TivaneCanvasFont::mono(11);
}

} // namespace

TivaneCanvasPill::TivaneCanvasPill(const QString& tag, const QColor& tint, bool showsDot, QWidget* parent)
    : QWidget(parent)
{
    // Maximum makes the size hint the upper limit: the pill can shrink towards its minimum hint
    // but does not spread over spare room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    set(tag, QString(), tint, showsDot);
}

void TivaneCanvasPill::set(const QString& tag, const QString& value, const QColor& tint, bool showsDot)
{
    if (tag == m_tag && value == m_value && tint == m_tint && showsDot == m_showsDot)
        return;
    m_tag = tag;
    m_value = value;
    m_tint = tint;
    m_showsDot = showsDot;
    updateGeometry();
    update();
}

void TivaneCanvasPill::setValue(const QString& value)
{
    set(m_tag, value, m_tint, m_showsDot);
}

void TivaneCanvasPill::reserve(const QString& widest)
{
    // The reserved text is measured but not drawn, so a new one calls for a layout pass and no
    // repaint of its own.
    if (widest == m_reserved)
        return;
    m_reserved = widest;
    updateGeometry();
}

QColor TivaneCanvasPill::valueColour() const
{
    return m_showsDot ? TivaneCanvasPalette::label : m_tint;
}

// Everything but the value.
int TivaneCanvasPill::fixedWidth() const
{
    // With a dot and a tag 30 wide this is 22 + 13 + 30 + 7 = 72; without the dot it is 59. The
    // last gap is the one between tag and value.
    return 2 * kPillPadX + (m_showsDot ? kPillDot + kPillGap : 0) + TivaneCanvasFont::width(tagFont(), m_tag)
        + kPillGap;
}

int TivaneCanvasPill::valueWidth() const
{
    // The wider of the two wins, so a value longer than the reserved text still widens the pill.
    return std::max(
        TivaneCanvasFont::width(valueFont(), m_value), TivaneCanvasFont::width(valueFont(), m_reserved));
}

QSize TivaneCanvasPill::sizeHint() const
{
    const int height = std::max(QFontMetrics(tagFont()).height(), QFontMetrics(valueFont()).height());
    return QSize(fixedWidth() + valueWidth(), height + 2 * kPillPadY);
}

// Short of room the tag stays and the value goes whole.
QSize TivaneCanvasPill::minimumSizeHint() const
{
    // No value follows at this width, so its gap goes too: 72 becomes 65, which is the two
    // paddings, the dot with its gap, and the tag.
    return QSize(fixedWidth() - kPillGap, sizeHint().height());
}

void TivaneCanvasPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TivaneCanvasFrame::paint(painter, QRectF(rect()), 7, Tivane::raised, Tivane::lineSoft);

    double x = kPillPadX;
    const double middle = height() / 2.0;
    if (m_showsDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawEllipse(QRectF(x, middle - kPillDot / 2.0, kPillDot, kPillDot));
        x += kPillDot + kPillGap;
    }
    painter.setFont(tagFont());
    painter.setPen(Tivane::dim);
    const int tagWidth = TivaneCanvasFont::width(tagFont(), m_tag);
    // The spare pixel gives the measured text some slack and shifts nothing, since the text is
    // left aligned.
    painter.drawText(QRectF(x, 0, tagWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_tag);
    x += tagWidth + kPillGap;

    const QFontMetrics valueMetrics(valueFont());
    // What is left for the value before the right padding. With the tag of 30 and a dot, x is 61
    // here: a pill 112 wide leaves 40, and one at its minimum of 65 gives -7, which is held at 0.
    const int room = std::max(0, width() - kPillPadX - int(x));
    painter.setFont(valueFont());
    painter.setPen(valueColour());
    painter.drawText(QRectF(x, 0, room + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
        valueMetrics.elidedText(m_value, Qt::ElideRight, room));
}

} // namespace olbrix
