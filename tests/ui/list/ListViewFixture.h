#pragma once

#include "ui/StyleFixture.h"
#include "ui/list/ChannelView.h"

#include <QAbstractButton>
#include <QToolButton>

namespace olbrix::test {

// A list view over the list test world, shown offscreen at a main-window size. Main thread.
class ListViewFixture : public StyleFixture<ChannelView> {
protected:
    ChannelView& show(ChannelSelection selection) { return showView(selection, { 900, 1100 }); }

    // The item as the menu holds it now, without opening it: the list keeps its menus current.
    static QAction* item(QToolButton* button, const QString& text)
    {
        if (!button || !button->menu())
            return nullptr;
        for (QAction* action : button->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    static bool shown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }
};

} // namespace olbrix::test
