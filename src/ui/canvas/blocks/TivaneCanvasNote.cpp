/*
 * Shows wrapped text in a label over a background the widget paints itself: a rounded tile with a
 * tinted bar on its left. The constructor builds the layout, then hands text and tint to `set`,
 * which later changes go through too.
 */
#include "ui/canvas/blocks/TivaneCanvasNote.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/palettes/Tivane.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/WrappedText.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasNote::TivaneCanvasNote(const QString& text, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_label(new WrappedText(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 11, 12, 11);
    m_label->setFont(TivaneCanvasFont::system(11));
    OwnPalette::setColour(*m_label, QPalette::WindowText, QColor(0x8D, 0x8D, 0x9B));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_label);
    // Minimum makes the height hint a floor, so a layout may give more room but not squeeze the
    // text.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    set(text, tint);
}

void TivaneCanvasNote::set(const QString& text, const QColor& tint)
{
    if (m_label->text() != text)
        m_label->setText(text);
    // The label repaints itself for new text; the tint is painted here and needs its own update.
    if (m_tint != tint) {
        m_tint = tint;
        update();
    }
}

QString TivaneCanvasNote::text() const
{
    return m_label->text();
}

void TivaneCanvasNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Tivane::line, 1));
    painter.setBrush(QColor(0x16, 0x16, 0x1C));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The bar is not clipped to the corners.
    painter.fillRect(QRect(0, 0, 2, height()), m_tint);
}

} // namespace olbrix
