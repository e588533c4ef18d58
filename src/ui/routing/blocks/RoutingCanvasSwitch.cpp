#include "ui/routing/blocks/RoutingCanvasSwitch.h"

#include "ui/palettes/Native.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QPainter>

namespace olbrix {

RoutingCanvasSwitch::RoutingCanvasSwitch(QSize size, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void RoutingCanvasSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF track(rect());
    // The track stands out from the window, and the white knob from the track, at 3:1 either way:
    // the tints shaded only as far as that needs.
    const QColor window = palette().color(QPalette::Window);
    const QColor tint
        = isChecked() ? Native::good : Contrast::shownOver(WidgetStyle::quaternary(palette()), window);
    DesignPaint::fillRounded(painter, track, track.height() / 2,
        Contrast::readableFill(Contrast::readableInk(tint, window, 3.0), Qt::white, 3.0));
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 2, knob, knob));
    if (hasFocus())
        DesignPaint::strokeInside(painter, track, track.height() / 2, Native::accent, 1.5);
}

} // namespace olbrix
