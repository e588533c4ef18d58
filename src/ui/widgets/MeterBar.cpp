/*
 * Draws a level as a coloured bar over a rounded track: the setter stores a changed level and asks
 * for a repaint, and the paint event turns it into a width and a colour through `meterBarFill`.
 */
#include "ui/widgets/MeterBar.h"

#include "ui/widgets/MeterBarRule.h"
#include "ui/widgets/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace olbrix {
namespace {

constexpr double cornerRadius = 2.0;

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(path, colour);
}

} // namespace

MeterBar::MeterBar(QWidget* parent)
    : QWidget(parent)
{
    // The rounded corners leave pixels of the rectangle unpainted, so Qt must still paint what is
    // behind them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MeterBar::setLevel(float level)
{
    // An equal level, or NaN again, needs no repaint.
    if (level == m_level || (std::isnan(level) && std::isnan(m_level)))
        return;
    m_level = level;
    update();
}

void MeterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    fillRounded(painter, track, WidgetStyle::quaternary(palette()));
    // On a track 180 wide, 0.5 gives a green bar of 90; 1.5 is held to 180 and is orange.
    const MeterBarFill fill = meterBarFill(m_level, track.width());
    if (fill.width <= 0.0)
        return;
    fillRounded(painter, QRectF(track.left(), track.top(), fill.width, track.height()),
        fill.orange ? WidgetStyle::orange : WidgetStyle::green);
}

} // namespace olbrix
