#pragma once

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainController.h"
#include "platform/dispatch/MainPump.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/ViewWorld.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {

// A canvas over the views' test world, shown offscreen at the main window's default size and
// active, so its keys reach it. Main thread.
class CanvasFixture : public ::testing::Test {
protected:
    ~CanvasFixture() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TivaneCanvasView& show(ChannelSelection selection = {}, QSize size = QSize(1280, 800))
    {
        model.select(selection);
        view = std::make_unique<TivaneCanvasView>(model);
        view->resize(size);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        settle();
        return *view;
    }

    // Lets the coalesced render, queued calls and deferred deletions run.
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (view)
            view->renderNow();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }

    // Runs the world for `seconds` in virtual time, letting the main thread keep up.
    void run(double seconds)
    {
        model.world.advance(seconds);
        settle();
    }

    double heard(hal::ObjectID device) { return model.world.toneAt(device, MixWorld::kFrequencyA); }
    QString appSourceID() const { return QStringLiteral("app.") + QString::number(model.world.appA); }
    static QString usbUID() { return QString::fromStdString(MixWorld::usbUID); }
    static QString speakersUID() { return QString::fromStdString(MixWorld::speakersUID); }

    ViewWorld model;
    std::unique_ptr<TivaneCanvasView> view;
};

} // namespace olbrix::test
