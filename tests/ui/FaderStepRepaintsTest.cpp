#include "app/chain/MasterChainController.h"
#include "ui/ViewWorld.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/list/ChannelView.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix::test {
namespace {

// Counts the paint events the widgets under `root` receive, and which widgets got them.
class PaintProbe final : public QObject {
public:
    explicit PaintProbe(QWidget& root)
        : m_root(&root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintProbe() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && m_root && m_root->isAncestorOf(widget)) {
                ++paints;
                painted.insert(widget);
            }
        return false;
    }

    int paints = 0;
    QSet<QWidget*> painted;

private:
    QPointer<QWidget> m_root;
};

// One fader step on one of four sources, as each style hears it from the mix: how many widgets
// repaint. Printed for every style; the strips view repaints only what shows that source.
class FaderStepRepaints : public ::testing::Test {
protected:
    FaderStepRepaints()
    {
        MasterChainController& chain = model.chain();
        chain.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        chain.addChannel(AppSource { model.world.appA }, QStringLiteral("app-a"));
        chain.addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
        chain.addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
        chain.addSend();
    }

    // Long enough for coalesced renders (timers) and the repaints they ask for.
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Shows `view`, steps the app-a source's gain once and reports what repainted.
    template <typename View> std::unique_ptr<PaintProbe> step(View& view, const char* style)
    {
        model.chain().setGain(appA(), 1.0f);
        view.resize(1280, 800);
        view.show();
        // Until the first paints are over: a first window can take longer than one settling.
        for (int i = 0; i < 20; ++i) {
            const PaintProbe quiet(view);
            settle();
            if (quiet.paints == 0)
                break;
        }
        auto probe = std::make_unique<PaintProbe>(view);
        model.chain().setGain(appA(), 0.5f);
        settle();
        std::printf("fader step in %s: %d paint events, %d widgets repainted\n", style, probe->paints,
            int(probe->painted.size()));
        return probe;
    }

    QString appA() const { return QStringLiteral("app.") + QString::number(model.world.appA); }

    ViewWorld model;
};

TEST_F(FaderStepRepaints, EachStyle)
{
    {
        ChannelView list(model);
        step(list, "console");
    }
    {
        RoutingCanvasView routing(model);
        step(routing, "routing");
    }
    {
        TivaneCanvasView canvas(model);
        step(canvas, "canvas");
    }
    TivaneStripsView strips(model);
    const auto probe = step(strips, "strips");
    const TivaneStripsSourceStrip* stepped = strips.sourceStrip(appA());
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->gainText(), QStringLiteral("-6.0"));
    // The strip and what it holds; the rows behind it repaint only where it lies over them.
    for (QWidget* widget : probe->painted)
        EXPECT_TRUE(widget == stepped || stepped->isAncestorOf(widget) || widget->isAncestorOf(stepped))
            << widget->metaObject()->className() << " repainted outside the stepped strip";
}

} // namespace
} // namespace olbrix::test
