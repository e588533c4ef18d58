#pragma once

#include "ui/StyleFixture.h"
#include "ui/routing/RoutingCanvasCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasToolbar.h"
#include "ui/routing/RoutingCanvasView.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace olbrix::test {

// A routing diagram over the views' test world, shown offscreen at the main window's detail size.
// Main thread.
class RoutingFixture : public StyleFixture<RoutingCanvasView> {
protected:
    RoutingCanvasView& show(const ChannelSelection& selection = {}, QSize size = { 1100, 720 })
    {
        return showView(selection, size);
    }

    RoutingCanvasStage& stage() const { return *view->stage(); }
    RoutingCanvasToolbar& toolbar() const { return *view->toolbar(); }

    static QString uid(const std::string& uid) { return QString::fromStdString(uid); }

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
};

} // namespace olbrix::test
