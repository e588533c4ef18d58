/*
 * Paints a card in two layers, chrome and then content, and sorts each left press into a move or a
 * tap. The press stores its scene position, mouse moves are measured from there, and the release
 * either ends the move or may report a tap. The card never changes its own position: the signals
 * carry its key and the translation, and the receiver has to place it. The painting fields change
 * only through setters that skip equal values, so repeated updates cost no repaint.
 */
#include "ui/routing/RoutingCanvasCard.h"

#include "ui/routing/RoutingCanvasChrome.h"
#include "ui/routing/blocks/RoutingCanvasBadge.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <utility>

namespace olbrix {

RoutingCanvasCard::RoutingCanvasCard(QString key, const QSizeF& size, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_key(std::move(key))
    , m_size(size)
{
    // Other buttons are not taken, so a right press goes on to whatever lies beneath.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void RoutingCanvasCard::setSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    // Comes before the assignment because `boundingRect` is derived from `m_size`.
    prepareGeometryChange();
    m_size = size;
}

void RoutingCanvasCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void RoutingCanvasCard::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void RoutingCanvasCard::setDashed(bool dashed)
{
    if (dashed == m_dashed)
        return;
    m_dashed = dashed;
    update();
}

void RoutingCanvasCard::setFace(
    const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint)
{
    // All four are compared together, so a change to several of them asks for a single repaint.
    if (title == m_title && subtitle == m_subtitle && symbol == m_symbol && tint == m_tint)
        return;
    m_title = title;
    m_subtitle = subtitle;
    m_symbol = symbol;
    m_tint = tint;
    update();
}

// The bounds exceed the card by 8 points at the left, top and right and 10 at the bottom: a 200 ×
// 80 card has bounds of 216 × 98. Hit tests against them include that margin.
QRectF RoutingCanvasCard::boundingRect() const
{
    // Room for the deeper shadow.
    return QRectF(QPointF(0, 0), m_size).adjusted(-8, -8, 8, 10);
}

void RoutingCanvasCard::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF card(QPointF(0, 0), m_size);
    // The chrome goes first, since the content is drawn over it.
    RoutingCanvasChrome::paint(*painter, card, m_selected, m_highlighted, m_dashed, QApplication::palette());
    paintContent(*painter, card);
}

void RoutingCanvasCard::paintHeading(QPainter& painter, const QString& symbol, const QColor& tint,
    const QString& title, const QString& subtitle, double right)
{
    const QPalette palette = QApplication::palette();
    RoutingCanvasBadge::paint(painter, QPointF(kPad, kPad), kBadge, symbol, tint);
    // 12 + 28 + 9 = 49. `right` is an x position, not a width, so it must lie beyond 49 to leave
    // the text any room. The title row ends at y = 28, where the subtitle's begins.
    const double textLeft = kPad + kBadge + 9;
    painter.setFont(DesignPaint::font(13.5, QFont::DemiBold));
    painter.setPen(WidgetStyle::primary(palette));
    DesignPaint::drawElided(
        painter, QRectF(textLeft, kPad - 1, right - textLeft, 17), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(WidgetStyle::caption2());
    painter.setPen(WidgetStyle::secondary(palette));
    DesignPaint::drawElided(painter, QRectF(textLeft, kPad + 16, right - textLeft, 13),
        Qt::AlignLeft | Qt::AlignVCenter, subtitle);
}

void RoutingCanvasCard::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    RoutingCanvasBadge::paint(painter, rect.topLeft() + QPointF(14, 14), kBadge, m_symbol, m_tint);
    // The text column starts 52 points in (14 + 28 + 10) and ends 14 before the right edge, which
    // leaves 134 on a card 200 wide.
    const QRectF text = rect.adjusted(14 + kBadge + 10, 14, -14, 0);
    painter.setFont(DesignPaint::font(13, QFont::DemiBold));
    painter.setPen(WidgetStyle::primary(palette));
    DesignPaint::drawElided(painter, QRectF(text.left(), text.top() - 1, text.width(), 17),
        Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(WidgetStyle::caption());
    painter.setPen(WidgetStyle::secondary(palette));
    DesignPaint::drawElided(painter, QRectF(text.left(), text.top() + 15, text.width(), 15),
        Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
}

void RoutingCanvasCard::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Kept in scene coordinates: the card may follow the pointer during a move, and item
    // coordinates would shift along with it.
    m_pressAt = event->scenePos();
    // Clears what an earlier gesture may have left if it ended without a release.
    m_moving = false;
    event->accept();
}

void RoutingCanvasCard::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Scene points are board points: the threshold and the move do not depend on the zoom.
    const QPointF translation = event->scenePos() - m_pressAt;
    if (!m_moving) {
        // A travel of exactly 8 starts a move: (5, 6) is about 7.8 and does not, (6, 6) is about
        // 8.5 and does. A card that is not movable never gets past this line, so its release can
        // still be a tap after a long travel.
        if (!m_movable || QLineF(QPointF(), translation).length() < kDragThreshold)
            return;
        m_moving = true;
        emit moveStarted(m_key);
    }
    // Also sent right after `moveStarted`, with the whole travel since the press, the first 8
    // points included. Receivers must add it to the offset the card had at the start, not sum
    // successive values.
    emit moveChanged(m_key, translation);
}

void RoutingCanvasCard::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_moving) {
        // Cleared before the signal, so the card is already at rest when receivers run. The return
        // below keeps a finished move from also counting as a tap.
        m_moving = false;
        emit moveEnded(m_key);
        return;
    }
    // A release away from the card cancels the tap; the shadow margin still counts as on it.
    if (boundingRect().contains(event->pos()))
        emit tapped(m_key);
}

} // namespace olbrix
