/*
 * A scene item that leaves its drawing and its action to two functions it is given. It accepts the
 * left press so that Qt sends it the release as well, and the release goes through click(), which
 * checks that the item is enabled and that an action is set.
 */
#include "ui/routing/blocks/RoutingCanvasCardButton.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace olbrix {

RoutingCanvasCardButton::RoutingCanvasCardButton(const QSizeF& size, Painter paint, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_size(size)
    , m_paint(std::move(paint))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
}

void RoutingCanvasCardButton::setSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    // Must come before m_size changes, because boundingRect() is computed from it.
    prepareGeometryChange();
    m_size = size;
}

void RoutingCanvasCardButton::click()
{
    if (isEnabled() && m_pressed)
        m_pressed();
}

QRectF RoutingCanvasCardButton::boundingRect() const
{
    return { QPointF(0, 0), m_size };
}

void RoutingCanvasCardButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_paint) {
        painter->save();
        m_paint(*painter, boundingRect(), isEnabled());
        painter->restore();
    }
}

void RoutingCanvasCardButton::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept(); // the card under it must not start moving
}

void RoutingCanvasCardButton::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // The release arrives here even after a drag off the button, and then does nothing.
    if (boundingRect().contains(event->pos()))
        click();
}

} // namespace olbrix
