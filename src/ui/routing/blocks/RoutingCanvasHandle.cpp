/*
 * Paints a card's connector and turns a left-button drag on it into a plain-text drag and drop.
 * `set` stores the payload and the connected state that dragging and painting read later. A press
 * is accepted so that the handle receives the moves after it, and once these go far enough the
 * drag runs to its end inside the move handler.
 */
#include "ui/routing/blocks/RoutingCanvasHandle.h"

#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

namespace olbrix {

namespace {
constexpr double kHalf = RoutingCanvasHandle::kSize / 2;
} // namespace

RoutingCanvasHandle::RoutingCanvasHandle(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::OpenHandCursor);
}

void RoutingCanvasHandle::set(const QString& payload, bool isConnected, const QString& hint)
{
    m_payload = payload;
    if (hint != toolTip())
        setToolTip(DesignPaint::plainToolTip(hint));
    if (isConnected != m_isConnected) {
        m_isConnected = isConnected;
        update();
    }
}

QRectF RoutingCanvasHandle::boundingRect() const
{
    // Leaves room for the shadow: the circle reaches 7 from the centre and its shadow 8.5 at the
    // bottom, while this rectangle reaches 9 at the top and sides and 10 at the bottom. Paint
    // outside it could leave traces behind.
    return QRectF(-kHalf, -kHalf, kSize, kSize).adjusted(-2, -2, 2, 3);
}

QPainterPath RoutingCanvasHandle::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(-kHalf, -kHalf, kSize, kSize));
    return path;
}

void RoutingCanvasHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPalette palette = QApplication::palette();
    const QRectF circle(-kHalf, -kHalf, kSize, kSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.14f));
    painter->drawEllipse(circle.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter->setBrush(palette.color(QPalette::Window));
    painter->drawEllipse(circle);
    const QColor ring = m_isConnected ? DesignPaint::withOpacity(WidgetStyle::secondary(palette), 0.55)
                                      : RoutingCanvasTint::input;
    painter->setPen(QPen(ring, 1.5));
    painter->setBrush(Qt::NoBrush);
    // Inset by half the pen's 1.5, so the ring's outer edge lies on the circle's edge.
    painter->drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    painter->restore();
}

void RoutingCanvasHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept(); // the card under it must not start moving
}

void RoutingCanvasHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Measured in screen pixels, not item units, so the drag threshold is the same at any zoom.
    const QPointF moved = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    if (moved.manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(static_cast<QObject*>(event->widget()));
    auto* mime = new QMimeData;
    mime->setText(m_payload);
    drag->setMimeData(mime);
    emit dragStarted();
    // Blocks until the drop or the cancel; the action is Qt::IgnoreAction when no target took it.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
    emit dragFinished(action);
}

void RoutingCanvasHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

} // namespace olbrix
