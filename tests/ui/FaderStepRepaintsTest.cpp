#include "app/chain/MasterChainController.h"
#include "app/view/FigureText.h"
#include "ui/ViewWorld.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/canvas/board/TivaneCanvasDamage.h"
#include "ui/canvas/inspector/TivaneCanvasInspector.h"
#include "ui/list/ChannelView.h"
#include "ui/list/DestinationsSection.h"
#include "ui/list/MixSection.h"
#include "ui/routing/RoutingCanvasBoard.h"
#include "ui/routing/RoutingCanvasCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/strips/TivaneStripsID.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QToolButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace olbrix::test {
namespace {

// Counts the paint events the widgets under `root` receive, which widgets got them and where.
class PaintProbe final : public QObject {
public:
    struct Painted {
        QPointer<QWidget> widget;
        QString className;
        QRegion region;
    };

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
                const QRegion region = static_cast<QPaintEvent*>(event)->region();
                for (auto& entry : painted)
                    if (entry.widget == widget) {
                        entry.region += region;
                        return false;
                    }
                painted.push_back({ widget, QString::fromLatin1(widget->metaObject()->className()), region });
            }
        return false;
    }

    // What `widget` repainted, in its own coordinates.
    QRegion regionOf(const QWidget* widget) const
    {
        for (const auto& entry : painted)
            if (entry.widget == widget)
                return entry.region;
        return {};
    }

    int paints = 0;
    std::vector<Painted> painted;

private:
    QPointer<QWidget> m_root;
};

// Whether `widget` is one of `items`, inside one, or one of their ancestors (a widget that does
// not fill its background repaints the ancestors behind it, where it lies over them).
bool withinItems(const QWidget* widget, const std::vector<const QWidget*>& items)
{
    for (const QWidget* item : items)
        if (widget == item || item->isAncestorOf(widget) || widget->isAncestorOf(item))
            return true;
    return false;
}

// One fader step on one of four sources, as each style hears it from the mix: each style
// repaints what shows that source (one row, one card, one tile, one strip, and the inspector
// while it shows the source) and no more than the widgets that costs.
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

    static void show(QWidget& view)
    {
        view.resize(1280, 800);
        view.show();
        // Until the first paints are over: a first window can take longer than one settling.
        for (int i = 0; i < 20; ++i) {
            const PaintProbe quiet(view);
            settle();
            if (quiet.paints == 0)
                break;
        }
    }

    // Steps the app-a source's gain once on the shown `view` and reports what repainted.
    std::unique_ptr<PaintProbe> step(QWidget& view, const char* style)
    {
        auto probe = std::make_unique<PaintProbe>(view);
        model.chain().setGain(appA(), 0.5f);
        settle();
        std::printf("fader step in %s: %d paint events, %d widgets repainted\n", style, probe->paints,
            int(probe->painted.size()));
        return probe;
    }

    // Every repainted widget is within `items`, and there are at most `bound` of them.
    static void expectOnly(
        const PaintProbe& probe, const std::vector<const QWidget*>& items, int bound, bool repaints = true)
    {
        for (const auto& entry : probe.painted)
            EXPECT_TRUE(entry.widget && withinItems(entry.widget, items))
                << entry.className.toStdString() << " repainted outside what shows the stepped source";
        EXPECT_LE(int(probe.painted.size()), bound);
        if (repaints) {
            EXPECT_GT(probe.paints, 0) << "the step repainted nothing";
        }
    }

    // Whether anything inside `widget` (or it) repainted.
    static bool repaintedIn(const PaintProbe& probe, const QWidget* widget)
    {
        for (const auto& entry : probe.painted)
            if (entry.widget && (entry.widget == widget || widget->isAncestorOf(entry.widget)))
                return true;
        return false;
    }

    void prepare() { model.chain().setGain(appA(), 1.0f); }

    QString appA() const { return QStringLiteral("app.") + QString::number(model.world.appA); }

    // The routing card's rectangle in its board's viewport.
    static QRect cardInViewport(const RoutingCanvasStage& stage, const RoutingCanvasCard& card)
    {
        return stage.board()->mapFromScene(card.sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
    }

    // The canvas tile's painted rectangle on its board.
    static QRect tileOnBoard(const TivaneCanvasBoard& board, const QString& nodeID)
    {
        const QRectF world = TivaneCanvasDamage::paintedRect(board.graph().positions.value(nodeID));
        return QRectF(board.toBoard(world.topLeft()), board.toBoard(world.bottomRight()))
            .toAlignedRect()
            .adjusted(-2, -2, 2, 2);
    }

    // The route menu entries of every console row but App A's: a whole refresh would fill them anew.
    std::vector<QPointer<QAction>> otherRowsRouteActions(ChannelView& list)
    {
        std::vector<QPointer<QAction>> others;
        for (const auto& channel : model.chain().channels()) {
            if (channel.id == appA())
                continue;
            for (QAction* action : list.mixSection()->row(channel.id)->routeButton()->menu()->actions())
                others.emplace_back(action);
        }
        return others;
    }

    ViewWorld model;
};

TEST_F(FaderStepRepaints, ConsoleRepaintsOneRow)
{
    prepare();
    ChannelView list(model);
    show(list);
    // The other rows are left alone: a whole refresh would fill their route menus anew.
    const auto others = otherRowsRouteActions(list);
    ASSERT_FALSE(others.empty());
    const auto probe = step(list, "console");
    for (const auto& action : others)
        EXPECT_TRUE(action && action->parent()) << "another source's row was refreshed";
    const SourceRow* row = list.mixSection()->row(appA());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->gainText()->text(), FigureText::gain(0.5f));
    // The row's label and slider, the row, and the sections behind it.
    expectOnly(*probe, { row }, 10);
}

TEST_F(FaderStepRepaints, RoutingRepaintsOneCard)
{
    prepare();
    RoutingCanvasView routing(model);
    show(routing);
    const RoutingCanvasStage& stage = *routing.stage();
    const RoutingCanvasCard* card = stage.card(RoutingCanvasBoard::sourceKey(appA()));
    ASSERT_TRUE(card);
    const auto probe = step(routing, "routing");
    // The cards are items on the board: its viewport repaints, where the card lies.
    const QWidget* viewport = stage.board()->viewport();
    expectOnly(*probe, { viewport }, 1);
    EXPECT_FALSE(probe->regionOf(viewport).isEmpty());
    EXPECT_TRUE(QRegion(cardInViewport(stage, *card)).contains(probe->regionOf(viewport).boundingRect()));
}

TEST_F(FaderStepRepaints, CanvasRepaintsOneTile)
{
    prepare();
    TivaneCanvasView canvas(model);
    show(canvas);
    const auto probe = step(canvas, "canvas");
    const TivaneCanvasBoard& board = *canvas.board();
    expectOnly(*probe, { &board }, 2);
    const QRegion painted = probe->regionOf(&board);
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_TRUE(
        QRegion(tileOnBoard(board, QStringLiteral("src.") + appA())).contains(painted.boundingRect()));
}

TEST_F(FaderStepRepaints, StripsRepaintOneStrip)
{
    prepare();
    TivaneStripsView strips(model);
    show(strips);
    const auto probe = step(strips, "strips");
    const TivaneStripsSourceStrip* stepped = strips.sourceStrip(appA());
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->gainText(), FigureText::level(0.5f));
    // The strip's readout, fader and labels; the rows behind it repaint only where it lies over them.
    expectOnly(*probe, { stepped }, 6);
}

// A route toggled names its source and its destination: the console updates that source's row
// (its route menu; nothing on screen shows the route) and no other, the routing board repaints
// those two cards and the cables.
TEST_F(FaderStepRepaints, ARouteRepaintsItsSourceAndItsDestination)
{
    const QString send = QStringLiteral("send.1");
    {
        ChannelView list(model);
        show(list);
        const auto others = otherRowsRouteActions(list);
        auto probe = std::make_unique<PaintProbe>(list);
        model.chain().toggleRoute(appA(), send);
        settle();
        std::printf("route toggled in console: %d widgets repainted\n", int(probe->painted.size()));
        expectOnly(
            *probe, { list.mixSection()->row(appA()), list.destinationsSection()->section(send) }, 16, false);
        for (const auto& action : others)
            EXPECT_TRUE(action && action->parent()) << "another source's row was refreshed";
        bool shown = false;
        for (QAction* action : list.mixSection()->row(appA())->routeButton()->menu()->actions())
            shown |= action->data().toString() == send && action->isChecked();
        EXPECT_TRUE(shown) << "the row's route menu shows the new route";
    }
    RoutingCanvasView routing(model);
    show(routing);
    auto probe = std::make_unique<PaintProbe>(routing);
    model.chain().toggleRoute(appA(), send);
    settle();
    std::printf("route toggled in routing: %d widgets repainted\n", int(probe->painted.size()));
    expectOnly(*probe, { routing.stage()->board()->viewport() }, 1);
}

// With the stepped source shown in the inspector, the inspector repaints too, and nothing else.
TEST_F(FaderStepRepaints, InspectorShowingTheSourceRepaintsWithIt)
{
    {
        prepare();
        RoutingCanvasView routing(model);
        show(routing);
        routing.setFocusTo(RoutingCanvasFocus::source(appA()));
        show(routing);
        const auto probe = step(routing, "routing, source focused");
        // The card, and the page's level, slider and gain row with the groups behind them.
        expectOnly(*probe, { routing.stage()->board()->viewport(), routing.inspector() }, 17);
        EXPECT_TRUE(repaintedIn(*probe, routing.inspector()));
    }
    {
        prepare();
        TivaneCanvasView canvas(model);
        show(canvas);
        canvas.setSelectedID(QStringLiteral("src.") + appA());
        show(canvas);
        const auto probe = step(canvas, "canvas, source selected");
        expectOnly(*probe, { canvas.board(), canvas.inspector() }, 9);
        EXPECT_TRUE(repaintedIn(*probe, canvas.inspector()));
    }
    prepare();
    TivaneStripsView strips(model);
    show(strips);
    strips.setStripFocus(TivaneStripsID::source(appA()));
    show(strips);
    const auto probe = step(strips, "strips, source focused");
    expectOnly(*probe, { strips.sourceStrip(appA()), strips.inspector() }, 16);
    EXPECT_TRUE(repaintedIn(*probe, strips.inspector()));
}

} // namespace
} // namespace olbrix::test
