#pragma once

#include "ui/ViewWorld.h"
#include "ui/list/ChannelView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// A list view over the list test world, shown offscreen at a main-window size. Main thread.
class ListViewFixture : public ::testing::Test {
protected:
    ~ListViewFixture() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ChannelView& show(ChannelSelection selection)
    {
        model.select(selection);
        view = std::make_unique<ChannelView>(model);
        view->resize(900, 1100);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    // Lets deferred deletions and queued calls run.
    static void settleEvents()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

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

    void screenshot(const QString& name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(artifactPath(name)));
    }

    ViewWorld model;
    std::unique_ptr<ChannelView> view;
};

} // namespace olbrix::test
