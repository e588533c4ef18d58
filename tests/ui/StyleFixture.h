#pragma once

#include "app/chain/MasterChainController.h"
#include "ui/Settle.h"
#include "ui/ViewWorld.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// One style's view over the views' test world, shown offscreen; the view goes before the world.
// Main thread.
template <class View> class StyleFixture : public ::testing::Test {
protected:
    ~StyleFixture() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new view over the world with `selection` selected, shown at `size`.
    View& showView(const ChannelSelection& selection, QSize size)
    {
        model.select(selection);
        view = std::make_unique<View>(model);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    static void settle() { settleEvents(); }

    MasterChainController& chain() { return model.chain(); }

    static QString appID(hal::ObjectID process) { return QStringLiteral("app.") + QString::number(process); }

    // Adds application A (by the world's id) and returns its channel id.
    QString addA()
    {
        chain().addChannel(AppSource { model.world.appA }, QStringLiteral("app-a"));
        return appID(model.world.appA);
    }

    // The menu as it is when it opens.
    static QMenu* opened(QToolButton* button)
    {
        if (!button || !button->menu())
            return nullptr;
        emit button->menu()->aboutToShow();
        return button->menu();
    }
    static QAction* item(QToolButton* button, const QString& text)
    {
        if (QMenu* menu = opened(button))
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    }
    static QStringList titles(QToolButton* button)
    {
        QStringList result;
        if (QMenu* menu = opened(button))
            for (QAction* action : menu->actions())
                result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return result;
    }

    // The view as drawn after `rounds` rounds of events, into the build's artifacts.
    void screenshot(const QString& name, int rounds = 1)
    {
        for (int i = 0; i < rounds; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(artifactPath(name)));
    }

    ViewWorld model;
    std::unique_ptr<View> view;
};

} // namespace olbrix::test
