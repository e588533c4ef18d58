#pragma once

#include "app/chain/MasterChainController.h"
#include "ui/ViewWorld.h"
#include "ui/routing/RoutingCanvasCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasToolbar.h"
#include "ui/routing/RoutingCanvasView.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// A routing diagram over the views' test world, shown offscreen at the main window's detail size.
// Main thread.
class RoutingFixture : public ::testing::Test {
protected:
    ~RoutingFixture() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RoutingCanvasView& show(const ChannelSelection& selection = {}, QSize size = { 1100, 720 })
    {
        model.select(selection);
        view = std::make_unique<RoutingCanvasView>(model);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    MasterChainController& chain() { return model.chain(); }
    RoutingCanvasStage& stage() const { return *view->stage(); }
    RoutingCanvasToolbar& toolbar() const { return *view->toolbar(); }

    static QString appID(hal::ObjectID process) { return QStringLiteral("app.") + QString::number(process); }
    static QString uid(const std::string& uid) { return QString::fromStdString(uid); }

    // Adds application A (by the world's id) and returns its channel id.
    QString addA()
    {
        chain().addChannel(AppSource { model.world.appA }, QStringLiteral("app-a"));
        return appID(model.world.appA);
    }

    RoutingCanvasCard* card(const QString& key) const { return stage().card(key); }

    // Where a board point is on the board's viewport.
    QPoint onViewport(const QPointF& boardPoint) const { return stage().board()->mapFromScene(boardPoint); }
    QWidget* viewport() const { return stage().board()->viewport(); }

    // A press at a board point, a move by `pixels` on the screen, and a release there.
    void dragOnScreen(const QPointF& from, const QPoint& pixels)
    {
        const QPoint start = onViewport(from);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport(), start + pixels / 2);
        QTest::mouseMove(viewport(), start + pixels);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start + pixels);
        QApplication::processEvents();
    }

    // A drag of `text` entering the card under `key` through the board's viewport, moving over it
    // and dropping there; answers whether the drop was accepted. `lit` is the drop target while the
    // drag hovered.
    bool dropThroughView(const QString& key, const QString& text, std::optional<QString>* lit = nullptr)
    {
        QMimeData mime;
        mime.setText(text);
        const QPoint at = onViewport(stage().cardRect(key)->center() + QPointF(0, 30));
        const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &move);
        if (lit)
            *lit = stage().dropTarget();
        QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &drop);
        settle();
        return drop.isAccepted();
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

    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void screenshot(const QString& name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(artifactPath(name)));
    }

    ViewWorld model;
    std::unique_ptr<RoutingCanvasView> view;
};

} // namespace olbrix::test
