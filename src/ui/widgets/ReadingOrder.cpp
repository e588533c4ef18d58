/*
 * Works out which control Tab reaches next and moves the focus there. The marks are dynamic
 * properties on the widgets, and `controls` reads them afresh at each call: a marked view is read
 * by position, region by region if it has any, and an unmarked one along Qt's focus chain. `step`
 * picks a neighbour from that list and `focus` goes to it. The list holds plain pointers and is
 * out of date once widgets are added, moved, hidden or deleted.
 */
#include "ui/widgets/ReadingOrder.h"

#include <QRect>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace olbrix::ReadingOrder {

namespace {

constexpr const char* kRows = "olbrixReadInRows";
constexpr const char* kPlace = "olbrixReadingPlace";
constexpr const char* kBlock = "olbrixReadAsBlock";

// Visibility is judged relative to `region`, so a region that is itself hidden still yields its
// controls. A widget with a focus proxy is left out, which keeps a composite from counting twice
// when its proxy is listed.
bool takesTab(const QWidget* widget, const QWidget* region)
{
    return !widget->isWindow() && widget->isVisibleTo(region) && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

struct Placed {
    QWidget* widget = nullptr;
    QRect place; // in the region's coordinates
};

bool isBlock(const QWidget* widget)
{
    return widget->property(kBlock).toBool();
}

// Inside a block below `region`: read with that block, not on its own.
bool withinBlock(const QWidget* widget, const QWidget* region)
{
    // Stops short of `region` itself, so that when `inRows` is called on a block, the block's own
    // contents are not ruled out.
    for (const QWidget* w = widget->parentWidget(); w && w != region; w = w->parentWidget())
        if (isBlock(w))
            return true;
    return false;
}

std::vector<QWidget*> inRows(QWidget* region)
{
    std::vector<Placed> placed;
    for (QWidget* widget : region->findChildren<QWidget*>()) {
        // A block is listed even if it takes no focus, because it holds the place of the controls
        // inside it.
        const bool block = isBlock(widget) && widget->isVisibleTo(region);
        if ((block || takesTab(widget, region)) && !withinBlock(widget, region))
            placed.push_back({ widget, QRect(widget->mapTo(region, QPoint(0, 0)), widget->size()) });
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.place.top() != b.place.top() ? a.place.top() < b.place.top()
                                              : a.place.left() < b.place.left();
    });
    // A control whose middle lies within the height of a row's first control shares its row.
    std::vector<QWidget*> result;
    for (auto begin = placed.begin(); begin != placed.end();) {
        const QRect first = begin->place;
        // With a first control at top 10 and height 20, its bottom is 29. One of the same height
        // at top 18 has its middle at 27 and joins the row; one at top 22 has it at 31 and starts
        // the next.
        auto end = std::find_if(begin + 1, placed.end(),
            [&first](const Placed& p) { return p.place.center().y() > first.bottom(); });
        std::sort(
            begin, end, [](const Placed& a, const Placed& b) { return a.place.left() < b.place.left(); });
        for (auto it = begin; it != end; ++it) {
            if (!isBlock(it->widget)) {
                result.push_back(it->widget);
                continue;
            }
            if (takesTab(it->widget, region))
                result.push_back(it->widget);
            // Inner positions are measured from the block and sorted only among themselves, so
            // nothing beside the block can come between them. Nested blocks recurse in the same
            // way.
            const std::vector<QWidget*> inside = inRows(it->widget);
            result.insert(result.end(), inside.begin(), inside.end());
        }
        begin = end;
    }
    return result;
}

std::vector<QWidget*> inRegions(QWidget* view)
{
    std::vector<QWidget*> regions;
    // Tested for presence, not value, since the first region's place is 0.
    for (QWidget* widget : view->findChildren<QWidget*>())
        if (widget->property(kPlace).isValid())
            regions.push_back(widget);
    if (regions.empty())
        return inRows(view);
    std::sort(regions.begin(), regions.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(kPlace).toInt() < b->property(kPlace).toInt();
    });
    std::vector<QWidget*> result;
    for (QWidget* region : regions) {
        // Needed here because `inRows` looks at visibility only below the region and would list
        // the controls of a hidden one.
        if (!region->isVisibleTo(view))
            continue;
        if (takesTab(region, view))
            result.push_back(region);
        const std::vector<QWidget*> rows = inRows(region);
        result.insert(result.end(), rows.begin(), rows.end());
    }
    return result;
}

std::vector<QWidget*> inChain(QWidget* region)
{
    std::vector<QWidget*> result;
    // The chain is a ring through the whole window: the walk ends on coming back to `region`, and
    // widgets outside it are passed over.
    for (QWidget* w = region->nextInFocusChain(); w && w != region; w = w->nextInFocusChain())
        if (region->isAncestorOf(w) && takesTab(w, region))
            result.push_back(w);
    return result;
}

} // namespace

void readInRows(QWidget* view)
{
    view->setProperty(kRows, true);
}

void readInRegions(QWidget* view, std::initializer_list<QWidget*> regions)
{
    readInRows(view);
    int place = 0;
    for (QWidget* region : regions)
        region->setProperty(kPlace, place++);
}

void readAsBlock(QWidget* block)
{
    block->setProperty(kBlock, true);
}

std::vector<QWidget*> controls(QWidget* region)
{
    if (!region)
        return {};
    return region->property(kRows).toBool() ? inRegions(region) : inChain(region);
}

QWidget* step(const std::vector<QWidget*>& order, const QWidget* from, bool forward)
{
    if (order.empty())
        return nullptr;
    // Climbs from `from` to the nearest ancestor in the order, so focus on an inner part of a
    // composite counts as the composite.
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        const auto found = std::find(order.begin(), order.end(), w);
        if (found == order.end())
            continue;
        const auto at = found - order.begin();
        const auto count = static_cast<std::ptrdiff_t>(order.size());
        // Adding `count - 1` steps back without a negative remainder: of 4 controls, back from 0
        // gives 3 % 4 = 3, and forward from 3 gives 4 % 4 = 0.
        return order[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)];
    }
    return nullptr;
}

void focus(QWidget* target, bool forward)
{
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // `target` must not be null, which `step` can return. Scroll areas are handled from the
    // innermost outwards.
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(target);
}

} // namespace olbrix::ReadingOrder
