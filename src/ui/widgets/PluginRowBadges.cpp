/*
 * Measures, places and paints the one or two badges of a row, and keeps rows laid out to the width
 * of their view. `width` and `place` size their badges from the same texts and the same gap, so
 * the room reserved matches the room taken, and `paint` relies on the rectangles `place` returned.
 * The width follower is an event filter owned by the list it watches.
 */
#include "ui/widgets/PluginRowBadges.h"

#include "ui/widgets/Badge.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QListView>
#include <QResizeEvent>
#include <QStyleOptionViewItem>

namespace olbrix {

namespace {

constexpr int kSpacing = 10;

class RowWidthFollower final : public QObject {
public:
    explicit RowWidthFollower(QListView& list)
        : QObject(&list)
        , m_list(list)
    {
        // The filter sits on the viewport because a scroll bar narrows that while the list itself
        // keeps its size.
        list.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Queued: laying out may show or hide a scroll bar, which resizes the viewport again.
            if (resize->size().width() != resize->oldSize().width())
                QMetaObject::invokeMethod(&m_list, &QListView::doItemsLayout, Qt::QueuedConnection);
        }
        // The base filter returns false, so the viewport still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QListView& m_list;
};

} // namespace

QString PluginRowBadges::inProcessText()
{
    return QStringLiteral("in-proc");
}

int PluginRowBadges::width() const
{
    const int formatWidth = Badge { format, {} }.size().width();
    return inProcess ? formatWidth + kSpacing + Badge { inProcessText(), {} }.size().width() : formatWidth;
}

PluginRowBadges::Placed PluginRowBadges::place(int right, int middle) const
{
    Placed placed;
    // Placed from the right inwards: with `right` 400 and an in-process badge 50 wide, that badge
    // starts at 350 and the format badge is set against 340.
    if (inProcess) {
        const QSize size = Badge { inProcessText(), {} }.size();
        placed.inProcess = QRect(QPoint(right - size.width(), middle - size.height() / 2), size);
        right = placed.inProcess.left() - kSpacing;
    }
    const QSize size = Badge { format, {} }.size();
    placed.format = QRect(QPoint(right - size.width(), middle - size.height() / 2), size);
    return placed;
}

void PluginRowBadges::paint(
    QPainter& painter, const Placed& placed, const QColor& secondary, const QColor& background) const
{
    Badge { format, secondary }.paint(painter, QRectF(placed.format), background);
    if (inProcess)
        Badge { inProcessText(), WidgetStyle::orange }.paint(painter, QRectF(placed.inProcess), background);
}

int pluginRowWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

void keepPluginRowsAtListWidth(QListView& list)
{
    list.setResizeMode(QListView::Adjust);
    // No pointer is kept, as the constructor makes the list its parent; a second call for one list
    // would add a second follower.
    new RowWidthFollower(list);
}

} // namespace olbrix
