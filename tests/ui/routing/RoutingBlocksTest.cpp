/*
 * Drives the canvas widgets one at a time and checks what each reports and what it displays. Input
 * arrives as synthetic mouse events, a click() or a direct call, and signals are collected by
 * lambdas into lists or counters. The fader and the toggle row report a user's action without
 * adopting it, so their state moves only when the test calls a setter. Visibility checks come
 * after show(), because a Qt widget under an unshown parent counts as not visible.
 */
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasFader.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasHandle.h"
#include "ui/routing/blocks/RoutingCanvasPill.h"
#include "ui/routing/blocks/RoutingCanvasRows.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// A fader 200 tall with a 13-point thumb, alone on a board at `zoom`.
struct FaderBoard {
    explicit FaderBoard(double zoom = 1.0)
    {
        scene.addItem(fader);
        fader->setPos(40, 20);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setSceneRect(0, 0, 200, 300);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        view.resize(400, 600);
        view.show();
        QObject::connect(fader, &RoutingCanvasFader::changed, [this](float gain) { reported.append(gain); });
    }
    // Goes from fader coordinates to whole viewport pixels. At zoom 1, y 6.5 lies at scene y 26.5
    // and is rounded, so a press can land half a pixel off.
    QPoint at(double x, double y) const { return view.mapFromScene(fader->mapToScene(QPointF(x, y))); }

    QGraphicsScene scene;
    // Must stay below `scene`, whose address it takes. Members are destroyed in reverse order, so
    // the view goes before the scene it displays.
    QGraphicsView view { &scene };
    // addItem() hands the fader to the scene, which deletes it.
    RoutingCanvasFader* fader = new RoutingCanvasFader(200, 13, Qt::blue);
    QList<float> reported;
};

TEST(DiagramBlockWidgets, FaderReportsThePointersGainAndShowsOnlyWhatItIsGiven)
{
    // Gain falls from 2 to 0 over the 200 - 13 = 187 points the thumb's centre can travel,
    // starting at 6.5. So y 100 gives 2 × (1 - 93.5 / 187) = 1. The press and both moves report
    // once each, and the release adds nothing.
    FaderBoard board;
    QTest::mousePress(board.view.viewport(), Qt::LeftButton, {}, board.at(10, 6.5));
    QTest::mouseMove(board.view.viewport(), board.at(10, 100));
    QTest::mouseMove(board.view.viewport(), board.at(10, 300)); // below the fader
    QTest::mouseRelease(board.view.viewport(), Qt::LeftButton, {}, board.at(10, 300));
    ASSERT_EQ(board.reported.size(), 3);
    EXPECT_NEAR(board.reported[0], 2.0f, 0.02f); // a pixel is 2/187 of the travel
    EXPECT_NEAR(board.reported[1], 1.0f, 0.02f);
    EXPECT_EQ(board.reported[2], 0.0f);
    EXPECT_EQ(board.fader->gain(), 1.0f); // it never writes its own gain

    board.fader->setGain(3.0f);
    EXPECT_EQ(board.fader->thumbTop(), 0); // drawn as 2.0
    board.fader->setGain(-1.0f);
    EXPECT_EQ(board.fader->thumbTop(), 187); // drawn as 0
    // Presses right of the thumb's column miss it.
    QTest::mouseClick(board.view.viewport(), Qt::LeftButton, {}, board.at(24, 100));
    // Still three, so the two setGain() calls above reported nothing either.
    EXPECT_EQ(board.reported.size(), 3);
}

TEST(DiagramBlockWidgets, RowsPutDividersOnlyBetween)
{
    struct Case {
        int count;
        qsizetype rows;
        int dividers;
    };
    // Dividers number one fewer than the rows, and none when there are no rows. A negative count
    // builds nothing and never calls the factory.
    for (const auto& c : { Case { 1, 1, 0 }, Case { 3, 3, 2 }, Case { 0, 0, 0 }, Case { -1, 0, 0 } }) {
        int calls = 0;
        RoutingCanvasRows rows(c.count, [&calls](int i) {
            ++calls;
            return new QLabel(QString::number(i));
        });
        EXPECT_EQ(rows.rows().size(), c.rows) << c.count;
        EXPECT_EQ(calls, c.rows) << c.count;
        EXPECT_EQ(rows.dividerCount(), c.dividers) << c.count;
    }
}

TEST(DiagramBlockWidgets, AToggleRowShowsTheCallersValueOnly)
{
    RoutingCanvasToggleRow row;
    row.set(QStringLiteral("Drift correction"), QStringLiteral("USB Interface"), false);
    int flips = 0;
    QObject::connect(&row, &RoutingCanvasToggleRow::flipped, [&flips] { ++flips; });
    // Needed for the last check: in an unshown row the subtitle would count as invisible whatever
    // set() did.
    row.show();
    row.toggle()->click();
    EXPECT_EQ(flips, 1);
    EXPECT_FALSE(row.isOn()); // the action changed nothing
    row.set(QStringLiteral("Drift correction"), std::nullopt, true);
    EXPECT_TRUE(row.isOn());
    EXPECT_FALSE(row.subtitleLabel()->isVisible());
}

TEST(DiagramBlockWidgets, DetailRowsAndGroupsUpdateInPlace)
{
    auto* details = new RoutingCanvasDetailRows;
    RoutingCanvasGroup group(QStringLiteral("Details"), details);
    details->setRows({ { "Rate", "48 kHz" }, { "Latency", "6.0 ms" } });
    // The row's address is remembered to prove that the second setRows() reuses the widget. The
    // list shrinks from two pairs to one, which also takes the divider away.
    QWidget* first = details->rows()->rows().front();
    EXPECT_EQ(details->rows()->dividerCount(), 1);
    details->setRows({ { "Rate", "44.1 kHz" } });
    EXPECT_EQ(details->rows()->rows().front(), first); // kept, relabelled
    EXPECT_EQ(details->shown(), (QList<RoutingCanvasDetailRows::Pair> { { "Rate", "44.1 kHz" } }));
    EXPECT_EQ(details->rows()->dividerCount(), 0);

    group.set(QStringLiteral("Outputs"), QStringLiteral("2"), std::nullopt);
    group.show();
    EXPECT_EQ(group.titleLabel()->text(), QStringLiteral("Outputs"));
    EXPECT_TRUE(group.trailingLabel()->isVisible());
    EXPECT_FALSE(group.footnoteLabel()->isVisible());
}

TEST(DiagramBlockWidgets, PillAndHandleStates)
{
    QGraphicsScene scene;
    auto* pill = new RoutingCanvasPill(150);
    auto* handle = new RoutingCanvasHandle;
    scene.addItem(pill);
    scene.addItem(handle);
    pill->set(QStringLiteral("Choose output"), false);
    EXPECT_FALSE(pill->isSet());
    int opened = 0;
    QObject::connect(pill, &RoutingCanvasPill::aboutToOpen, [&opened](QMenu* menu) {
        ++opened;
        // The handler gets the pill's own menu, so it clears it before filling it. Otherwise
        // entries would pile up with each opening.
        menu->clear();
        menu->addAction(QStringLiteral("Speakers"));
    });
    pill->openMenu(); // no view: filled, not shown
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pill->menu()->actions().size(), 1);
    handle->set(QStringLiteral("source:app.5"), false, QStringLiteral("Drag onto a mix"));
    EXPECT_EQ(handle->payload(), QStringLiteral("source:app.5"));
    EXPECT_FALSE(handle->isConnected());
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Drag onto a mix"));
    // The shape is centred on the item's origin, so the handle's position is its middle, not its
    // corner.
    EXPECT_EQ(handle->shape().boundingRect(), QRectF(-7, -7, 14, 14));
}

} // namespace
} // namespace olbrix
