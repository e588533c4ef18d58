/*
 * Paints a fixed-height band whose upper corners follow the card's curve and whose fill changes
 * with selection.
 */
#include "ui/strips/TivaneStripsBand.h"

#include "ui/palettes/Tivane.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace olbrix {

namespace {
constexpr int kHeight = 22;
constexpr double kCardRadius = 10.0;
} // namespace

TivaneStripsBand::TivaneStripsBand(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 0, 6, 0);
    m_row->setSpacing(5);
}

void TivaneStripsBand::setSelected(bool isSelected)
{
    if (isSelected == m_isSelected)
        return;
    m_isSelected = isSelected;
    update();
}

void TivaneStripsBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The rounded shape runs one radius past the bottom, to 32 for a band 22 high, so its lower
    // curve falls outside the widget and only the upper corners are cut.
    clip.addRoundedRect(QRectF(0, 0, width(), height() + kCardRadius), kCardRadius, kCardRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), m_isSelected ? Tivane::lineSoft : Tivane::raised);
}

} // namespace olbrix
