/*
 * Offers a mix its first source through a popup menu. A click released on the card refills the
 * menu from the view model and shows it; picking an entry later runs an action that adds the
 * channel and, for the system mix, looks that channel up to focus it. The menu is rebuilt on each
 * opening, so it follows the processes and devices the model lists at that moment.
 */
#include "ui/routing/RoutingCanvasEmptySourceCard.h"

#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasBarText.h"
#include "ui/routing/RoutingCanvasFocusRule.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>

namespace olbrix {

RoutingCanvasEmptySourceCard::RoutingCanvasEmptySourceCard(
    RoutingCanvasView& root, MixSourcesModel& sources, const QString& key, const QSizeF& size)
    : RoutingCanvasCard(key, size)
    , m_root(root)
    , m_sources(sources)
    , m_menu(new QMenu)
{
    setMovable(false);
    setCursor(Qt::PointingHandCursor);
}

RoutingCanvasEmptySourceCard::~RoutingCanvasEmptySourceCard()
{
    // The menu was created without a parent, so the card has to delete it.
    delete m_menu;
}

QMenu* RoutingCanvasEmptySourceCard::menu()
{
    fillMenu();
    return m_menu;
}

void RoutingCanvasEmptySourceCard::openMenu()
{
    fillMenu();
    // A position on screen needs a view; without one the menu is filled but not shown.
    if (!scene() || scene()->views().isEmpty())
        return;
    QGraphicsView* view = scene()->views().first();
    // Maps from card to scene, to the first view's viewport, to the screen; the point is halfway
    // across and 40 below the card's top. popup() returns at once, so the choice arrives later
    // through the action.
    m_menu->popup(view->viewport()->mapToGlobal(view->mapFromScene(mapToScene(size().width() / 2, 40))));
}

void RoutingCanvasEmptySourceCard::fillMenu()
{
    m_menu->clear();
    ViewModel& model = m_root.model();
    auto items = RoutingCanvasBarText::addItems(
        model.railProcesses(), [&model](const AudioProcessInfo& p) { return model.displayName(p); },
        model.inputDevices());
    using Kind = RoutingCanvasBarText::AddItem::Kind;
    // The toolbar's list without its "New Send…" and the divider before it.
    if (!items.isEmpty() && items.last().kind == Kind::newSend)
        items.removeLast();
    // Checked second: the divider is last only once the entry after it is gone.
    if (!items.isEmpty() && items.last().kind == Kind::divider)
        items.removeLast();
    for (const auto& item : items) {
        if (item.kind == Kind::divider) {
            m_menu->addSeparator();
            continue;
        }
        const bool isSystemMix = std::holds_alternative<SystemMixSource>(item.source);
        // The card is gone once a source is added: nothing of it is used after.
        RoutingCanvasView* root = &m_root;
        MixSourcesModel* sources = &m_sources;
        // `item` is captured by value because `items` ends with this call, while the action runs
        // later. `this` as context ties the connection to the card's life.
        m_menu->addAction(DesignPaint::actionText(item.title), this, [root, sources, item, isSystemMix] {
            sources->addChannel(item.source, item.title);
            // Only the system mix is focused; left as it was when the mix dropped it again.
            if (!isSystemMix)
                return;
            // Looked up after the add, because the focus needs the id of the channel now in the
            // list.
            if (const auto focus = routingCanvasSourceFocus(item.source, sources->channels()))
                root->setFocusTo(*focus);
        });
    }
}

void RoutingCanvasEmptySourceCard::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF card(QPointF(0, 0), size());
    const QPalette palette = QApplication::palette();
    DesignPaint::fillRounded(*painter, card, 13, palette.color(QPalette::Window));
    DesignPaint::strokeInside(
        *painter, card, 13, DesignPaint::withOpacity(Native::accent, 0.5), 1.0, { 5, 4 }, Qt::FlatCap);
    // Symbol, title and help form a block from 34 above the centre to 46 below it (48 + 32 - 34).
    const double top = card.center().y() - 34;
    const QColor deep = WidgetStyle::readableOn(Native::accentDeep, palette);
    Symbols::paint(*painter, QRectF(card.center().x() - 9, top, 18, 18), QStringLiteral("plus"), deep);
    painter->setFont(DesignPaint::font(13, QFont::Medium));
    painter->setPen(deep);
    painter->drawText(QRectF(0, top + 25, card.width(), 18), Qt::AlignCenter, QStringLiteral("Add a source"));
    painter->setFont(WidgetStyle::caption2());
    painter->setPen(WidgetStyle::secondary(palette));
    painter->drawText(QRectF(12, top + 48, card.width() - 24, 32),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
        QStringLiteral("System Mix, an app, or an input."));
}

void RoutingCanvasEmptySourceCard::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // Letting go outside the card opens nothing.
    if (QRectF(QPointF(0, 0), size()).contains(event->pos()))
        openMenu();
}

} // namespace olbrix
