/*
 * Fixes the thickness at one pixel and lets the line expand along its orientation; the shade is
 * read from the palette at each paint, so none is stored.
 */
#include "ui/widgets/Divider.h"

#include "ui/widgets/WidgetStyle.h"

#include <QPainter>

namespace olbrix {

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), WidgetStyle::quaternary(palette()));
}

} // namespace olbrix
