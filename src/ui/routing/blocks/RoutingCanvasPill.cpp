/*
 * Draws a choice as a clickable box and opens a menu for it. `set` and `setWidth` change what is
 * drawn. A left press followed by a release inside the box leads to `openMenu`, which lets
 * listeners fill the menu through `aboutToOpen` before it pops up.
 */
#include "ui/routing/blocks/RoutingCanvasPill.h"

#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>

namespace olbrix {

RoutingCanvasPill::RoutingCanvasPill(double width, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_width(width)
    , m_menu(new QMenu)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
}

RoutingCanvasPill::~RoutingCanvasPill()
{
    // The menu has no parent, since a graphics item can't be a widget's parent, so it is deleted
    // here.
    delete m_menu;
}

void RoutingCanvasPill::set(const QString& label, bool isSet)
{
    if (label == m_label && isSet == m_isSet)
        return;
    m_label = label;
    m_isSet = isSet;
    update();
}

void RoutingCanvasPill::setWidth(double width)
{
    if (width == m_width)
        return;
    // Must come before the width changes: the scene needs the old rectangle to repaint and reindex
    // the item.
    prepareGeometryChange();
    m_width = width;
}

QRectF RoutingCanvasPill::boundingRect() const
{
    return { 0, 0, m_width, kHeight };
}

void RoutingCanvasPill::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPalette palette = QApplication::palette();
    const QColor warn = WidgetStyle::readableOn(RoutingCanvasTint::input, palette);
    const QRectF box = boundingRect();
    DesignPaint::fillRounded(
        *painter, box, 8, m_isSet ? WidgetStyle::quinary(palette) : DesignPaint::withOpacity(warn, 0.1));
    DesignPaint::strokeInside(*painter, box, 8,
        m_isSet ? WidgetStyle::quaternary(palette) : DesignPaint::withOpacity(warn, 0.4), 0.5);

    const double mid = box.center().y();
    Symbols::paint(*painter, QRectF(8, mid - 5, 10, 10), QStringLiteral("arrow.down"),
        m_isSet ? WidgetStyle::secondary(palette) : warn);
    Symbols::paint(*painter, QRectF(box.right() - 8 - 9, mid - 4.5, 9, 9), QStringLiteral("chevron.right"),
        WidgetStyle::tertiary(palette));
    painter->setFont(DesignPaint::font(12));
    painter->setPen(m_isSet ? WidgetStyle::primary(palette) : warn);
    // The space between the two symbols, with a gap of 6 on each side: at width 200 the arrow ends
    // at 18, the text runs from 24 to 177 and the chevron starts at 183.
    DesignPaint::drawElided(*painter, QRectF(8 + 10 + 6, 0, box.width() - 8 - 10 - 6 - 6 - 9 - 8, kHeight),
        Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

void RoutingCanvasPill::openMenu()
{
    // Comes before the view check, so listeners fill the menu even when there is no view to show
    // it in.
    emit aboutToOpen(m_menu);
    if (!scene() || scene()->views().isEmpty())
        return;
    QGraphicsView* view = scene()->views().first();
    const QPoint at = view->viewport()->mapToGlobal(view->mapFromScene(mapToScene(QPointF(0, kHeight))));
    m_menu->popup(at);
}

void RoutingCanvasPill::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void RoutingCanvasPill::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Letting go outside the pill cancels the click.
    if (boundingRect().contains(event->pos()))
        openMenu();
}

} // namespace olbrix
