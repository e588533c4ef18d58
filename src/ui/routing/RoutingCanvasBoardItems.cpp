/*
 * Scene items that lie below the cards: one turns clicks into a signal, the other two just paint
 * and let clicks through. Their setters return early on equal data; otherwise they announce the
 * geometry change and then store, because the bounding rectangles follow from the stored data. The
 * cable layer works out its bounds once per change, while the captions measure their text again on
 * each request. Text and cold cable colours come from the application palette at paint time.
 */
#include "ui/routing/RoutingCanvasBoardItems.h"

#include "ui/palettes/Native.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace olbrix {

RoutingCanvasTapCatcher::RoutingCanvasTapCatcher(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void RoutingCanvasTapCatcher::setSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    // Must come before `m_size` changes: the scene still needs the old rectangle to update its
    // index and repaint the area left behind.
    prepareGeometryChange();
    m_size = size;
}

QRectF RoutingCanvasTapCatcher::boundingRect() const
{
    return { QPointF(0, 0), m_size };
}

void RoutingCanvasTapCatcher::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber; without that the release would not
    // arrive here.
    event->accept();
}

void RoutingCanvasTapCatcher::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The grabber gets the release wherever it happens, so letting go outside the board cancels
    // the tap.
    if (boundingRect().contains(event->pos()))
        emit tapped();
}

RoutingCanvasCableLayer::RoutingCanvasCableLayer(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    // With no accepted buttons, presses on a cable pass to the item beneath instead of stopping
    // here.
    setAcceptedMouseButtons(Qt::NoButton);
}

void RoutingCanvasCableLayer::setWires(const QList<RoutingCanvasWire>& wires)
{
    if (wires == m_wires)
        return;
    prepareGeometryChange();
    m_wires = wires;
    // The dots are included because they reach half their diameter, 2.6 points, past the wire
    // ends, where the curves' own bounds stop.
    m_bounds = RoutingCanvasCables::curves(wires).boundingRect().united(
        RoutingCanvasCables::dots(wires).boundingRect());
    // A path's bounds leave out the pen. The widest pen, 2.2, adds 1.1 points on each side, and
    // the rest of the 3 leaves room for antialiasing.
    m_bounds.adjust(-3, -3, 3, 3);
}

QRectF RoutingCanvasCableLayer::boundingRect() const
{
    return m_bounds;
}

void RoutingCanvasCableLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QList<RoutingCanvasWire> cold;
    QList<RoutingCanvasWire> hot;
    // Splitting keeps the wires' order within each group and lets the hot group be painted last,
    // over any cold cable it crosses.
    for (const auto& wire : m_wires)
        (wire.isHot ? hot : cold).append(wire);
    const QColor coldColour = DesignPaint::withOpacity(WidgetStyle::secondary(QApplication::palette()), 0.42);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto layer = [painter](const QList<RoutingCanvasWire>& wires, const QColor& colour, double width) {
        if (wires.isEmpty())
            return;
        QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        // Needed on the second call too, since the first leaves its dot brush set. A brush would
        // fill the area between each open curve and the straight line joining its ends.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(RoutingCanvasCables::curves(wires));
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPath(RoutingCanvasCables::dots(wires));
    };
    layer(cold, coldColour, 1.6);
    layer(hot, Native::accentDeep, 2.2);
    painter->restore();
}

RoutingCanvasCaptions::RoutingCanvasCaptions(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void RoutingCanvasCaptions::setTiers(const QList<RoutingCanvasTier>& tiers)
{
    if (tiers == m_tiers)
        return;
    prepareGeometryChange();
    m_tiers = tiers;
}

double RoutingCanvasCaptions::width(const RoutingCanvasTier& tier)
{
    // As wide as its words at the desktop's font, never cut: a large font makes them longer.
    const double title = QFontMetricsF(WidgetStyle::weighted(WidgetStyle::caption(), QFont::DemiBold))
                             .horizontalAdvance(tier.title);
    const double help = QFontMetricsF(WidgetStyle::caption2()).horizontalAdvance(tier.help);
    // The widest of the three wins: a title of 301.2 and a help text of 250 give 302 + 1 = 303.
    // The rounding and the extra point keep text that fits exactly from being elided.
    return std::ceil(std::max({ kWidth, title, help })) + 1;
}

QRectF RoutingCanvasCaptions::boundingRect() const
{
    QRectF bounds;
    // `united` ignores a null rectangle, so the bounds start at the first caption and are not
    // stretched to the origin.
    for (const auto& tier : m_tiers)
        bounds = bounds.united(QRectF(tier.origin, QSizeF(width(tier), 40)));
    return bounds;
}

void RoutingCanvasCaptions::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QFont title = WidgetStyle::weighted(WidgetStyle::caption(), QFont::DemiBold);
    const QFont help = WidgetStyle::caption2();
    const double titleHeight = QFontMetricsF(title).height();
    const double helpHeight = QFontMetricsF(help).height();
    painter->setPen(WidgetStyle::tertiary(QApplication::palette()));
    for (const auto& tier : m_tiers) {
        painter->setFont(title);
        // The same width as in `boundingRect`, so the text stays within the bounds sideways.
        const double shown = width(tier);
        DesignPaint::drawElided(*painter, QRectF(tier.origin, QSizeF(shown, titleHeight)),
            Qt::AlignLeft | Qt::AlignVCenter, tier.title);
        painter->setFont(help);
        // The help line sits 2 points under the title's measured height, so it moves down with a
        // larger font.
        DesignPaint::drawElided(*painter,
            QRectF(tier.origin + QPointF(0, titleHeight + 2), QSizeF(shown, helpHeight)),
            Qt::AlignLeft | Qt::AlignVCenter, tier.help);
    }
}

} // namespace olbrix
