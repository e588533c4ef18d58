/*
 * A widget fixed at one pixel across, free to stretch along its length, that fills itself with the
 * line colour.
 */
#include "ui/canvas/blocks/TivaneCanvasHairline.h"

#include "ui/palettes/Tivane.h"

#include <QPainter>

namespace olbrix {

TivaneCanvasHairline::TivaneCanvasHairline(bool vertical, QWidget* parent)
    : QWidget(parent)
    , m_vertical(vertical)
{
    // The fixed side keeps a layout from thickening the line; the expanding side takes the length
    // on offer.
    if (vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void TivaneCanvasHairline::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Tivane::line);
}

} // namespace olbrix
