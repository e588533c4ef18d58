#pragma once

#include "app/capture/CaptureController.h"
#include "platform/dispatch/MainPump.h"
#include "ui/StyleFixture.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"

#include <QApplication>
#include <QTest>
#include <algorithm>

namespace olbrix::test {

// A canvas over the views' test world, shown offscreen at the main window's default size and
// active, so its keys reach it. Main thread.
class CanvasFixture : public StyleFixture<TivaneCanvasView> {
protected:
    TivaneCanvasView& show(ChannelSelection selection = {}, QSize size = QSize(1280, 800))
    {
        showView(selection, size);
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        settle();
        return *view;
    }

    // Lets the coalesced render, queued calls and deferred deletions run.
    void settle()
    {
        settleEvents();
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
};

} // namespace olbrix::test
