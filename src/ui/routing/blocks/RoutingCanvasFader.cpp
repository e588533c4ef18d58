/*
 * Draws a gain as a thumb on a filled track and turns pointer positions back into gains, with the
 * conversions left to RoutingCanvasFaderRule in both directions. Input doesn't touch m_gain: a
 * press or a move emits changed, and the thumb moves when setGain is called with the new value.
 */
#include "ui/routing/blocks/RoutingCanvasFader.h"

#include "ui/routing/RoutingCanvasFaderRule.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace olbrix {

RoutingCanvasFader::RoutingCanvasFader(
    double height, double thumbHeight, const QColor& tint, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_height(height)
    , m_thumbHeight(thumbHeight)
    , m_tint(tint)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void RoutingCanvasFader::setGain(float gain)
{
    // Compared bitwise so a NaN given twice draws once.
    if (gain == m_gain || (gain != gain && m_gain != m_gain))
        return;
    m_gain = gain;
    update();
}

void RoutingCanvasFader::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void RoutingCanvasFader::setHeight(double height)
{
    if (height == m_height)
        return;
    // Both boundingRect() and shape() depend on m_height, so the scene has to be told before it
    // changes.
    prepareGeometryChange();
    m_height = height;
}

double RoutingCanvasFader::thumbTop() const
{
    return RoutingCanvasFaderRule::thumbTop(m_gain, m_height, m_thumbHeight);
}

QRectF RoutingCanvasFader::boundingRect() const
{
    // The margin leaves room for the thumb's shadow, which is shifted down by 1 and grown by 0.5
    // and so reaches 1.5 below the thumb.
    return QRectF(0, 0, kWidth, m_height).adjusted(-2, -2, 2, 4);
}

QPainterPath RoutingCanvasFader::shape() const
{
    // Hits on the stack's own rectangle: as wide as the thumb, from the column's left edge.
    QPainterPath path;
    path.addRect(QRectF(0, 0, 20, m_height));
    return path;
}

void RoutingCanvasFader::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPalette palette = QApplication::palette();
    const double travel = RoutingCanvasFaderRule::travel(m_height, m_thumbHeight);
    const double shown = RoutingCanvasFaderRule::shownFraction(m_gain);
    DesignPaint::fillRounded(*painter, QRectF(11, 0, 4, m_height), 2, WidgetStyle::quaternary(palette));
    // The fill ends at the thumb's centre. With a height of 100, a thumb of 20 and a travel of 80,
    // a shown fraction of 0.5 gives a fill of 50 and a thumb top at 40, so the centre is at 50
    // too.
    const double fill = m_thumbHeight * 0.5 + travel * shown;
    DesignPaint::fillRounded(*painter, QRectF(11, m_height - fill, 4, fill), 2, m_tint);
    const QRectF thumb(3, travel * (1.0 - shown), 20, m_thumbHeight);
    // The shadow goes down before the thumb, which then covers all but a thin rim at the sides and
    // bottom.
    DesignPaint::fillRounded(*painter, thumb.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 4.5,
        QColor::fromRgbF(0, 0, 0, 0.2f));
    DesignPaint::fillRounded(*painter, thumb, 4, palette.color(QPalette::Window));
    DesignPaint::strokeInside(*painter, thumb, 4, WidgetStyle::quaternary(palette), 0.5);
}

void RoutingCanvasFader::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting makes this item the mouse grabber, so the moves and the release come here even
    // when the pointer leaves the column.
    event->accept();
    emit changed(RoutingCanvasFaderRule::gainAt(event->pos().y(), m_height, m_thumbHeight));
}

void RoutingCanvasFader::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit changed(RoutingCanvasFaderRule::gainAt(event->pos().y(), m_height, m_thumbHeight));
}

void RoutingCanvasFader::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept(); // nothing happens when the drag ends
}

} // namespace olbrix
