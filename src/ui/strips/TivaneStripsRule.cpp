/*
 * Draws a line by fixing the widget's size at one point across the axis, letting it expand along
 * the axis, and filling its whole rectangle.
 */
#include "ui/strips/TivaneStripsRule.h"

#include "ui/palettes/Tivane.h"

#include <QPainter>

namespace olbrix {

TivaneStripsRule::TivaneStripsRule(Qt::Orientation axis, QWidget* parent)
    : QWidget(parent)
{
    if (axis == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void TivaneStripsRule::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Tivane::line);
}

} // namespace olbrix
