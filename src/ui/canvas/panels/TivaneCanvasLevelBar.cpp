/*
 * Paints a rounded track and, over it, a fill as wide as the peak's share; setPeak stores the
 * value and asks for the repaint, while TivaneCanvasPanelText decides both the share and when the
 * alarm colour applies.
 */
#include "ui/canvas/panels/TivaneCanvasLevelBar.h"

#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace olbrix {

TivaneCanvasLevelBar::TivaneCanvasLevelBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TivaneCanvasLevelBar::setPeak(double peak)
{
    // An unchanged peak asks for no repaint, so callers may set it at each sync.
    if (peak == m_peak)
        return;
    m_peak = peak;
    update();
}

QColor TivaneCanvasLevelBar::fillColour() const
{
    return TivaneCanvasPanelText::barAlarms(m_peak) ? Tivane::bad : Tivane::accent;
}

void TivaneCanvasLevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TivaneCanvasPalette::tile);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    const double share = TivaneCanvasPanelText::barShare(m_peak);
    if (share <= 0)
        return;
    painter.setBrush(fillColour());
    // A share of 0.25 on a bar 200 wide gives a fill 50 wide, over the full height.
    painter.drawRoundedRect(QRectF(0, 0, width() * share, height()), 3, 3);
}

} // namespace olbrix
