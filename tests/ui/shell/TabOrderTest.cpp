#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/Settle.h"
#include "ui/TabRound.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/shell/SourceRailView.h"
#include "ui/shell/StylePicker.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace olbrix {
namespace {

// Tab and Shift+Tab through the main window as a keyboard user meets it, after the mix was
// rebuilt while shown (which adds the rebuilt controls at the end of Qt's focus chain).
class TabOrder : public test::ShellFixture {
protected:
    void show(ViewStyle style)
    {
        start();
        shell->styles().setCurrentStyle(style);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        test::settleEvents();
        shell->model().chain().addChannel(SystemMixSource {}, QStringLiteral("system"));
        test::settleEvents();
    }

    // The stops from the first toolbar control round to it again.
    std::vector<QWidget*> round(Qt::Key key)
    {
        return test::tabRound(window().stylePicker()->segment(StylePair::Slot::a), key);
    }

    QRect place(const QWidget* w) { return QRect(w->mapTo(&window(), QPoint(0, 0)), w->size()); }

    // Every style: frames never take a stop, the toolbar and then the rail come first, and
    // Shift+Tab goes the same way back.
    std::vector<QWidget*> expectWholeRound()
    {
        const std::vector<QWidget*> stops = round(Qt::Key_Tab);
        const auto* toolbar = window().findChild<QToolBar*>();
        std::size_t i = 0;
        while (i < stops.size() && toolbar->isAncestorOf(stops[i]))
            ++i;
        EXPECT_GE(i, 3u) << "the toolbar's controls come first";
        if (window().sidebar()->isVisible() && i < stops.size())
            EXPECT_EQ(stops[i++], window().sidebar()->findChild<QTreeWidget*>()) << "then the rail";
        EXPECT_LT(i, stops.size()) << "then the view";
        for (QWidget* stop : stops)
            EXPECT_FALSE(qobject_cast<QScrollArea*>(stop)) << stop->metaObject()->className();
        std::vector<QWidget*> back = round(Qt::Key_Backtab);
        EXPECT_EQ(back.size(), stops.size());
        if (back.size() == stops.size()) {
            std::reverse(back.begin() + 1, back.end());
            EXPECT_EQ(back, stops);
        }
        return stops;
    }
};

class TabOrderEveryStyle : public TabOrder, public ::testing::WithParamInterface<ViewStyle> { };

TEST_P(TabOrderEveryStyle, ToolbarRailThenTheViewAndBackAgain)
{
    show(GetParam());
    expectWholeRound();
}

INSTANTIATE_TEST_SUITE_P(Styles, TabOrderEveryStyle,
    ::testing::Values(ViewStyle::canvas, ViewStyle::console, ViewStyle::routing, ViewStyle::strips));

TEST_F(TabOrder, TheConsoleReadsRowByRow)
{
    show(ViewStyle::console);
    std::vector<QWidget*> form;
    for (QWidget* stop : expectWholeRound())
        if (window().detail()->isAncestorOf(stop))
            form.push_back(stop);
    ASSERT_GT(form.size(), 5u);
    for (std::size_t i = 1; i < form.size(); ++i) {
        const QRect a = place(form[i - 1]);
        const QRect b = place(form[i]);
        SCOPED_TRACE(
            form[i]->objectName().toStdString() + " after " + form[i - 1]->objectName().toStdString());
        EXPECT_GE(b.center().y(), a.top()) << "never back to a row above";
        if (b.center().y() <= a.bottom())
            EXPECT_GT(b.left(), a.left()) << "left to right within a row";
    }
}

// The canvas: its header, the tool rail, the board with what it shows, then the inspector.
TEST_F(TabOrder, TheCanvasGoesPartByPart)
{
    show(ViewStyle::canvas);
    auto* canvas = qobject_cast<TivaneCanvasView*>(window().detail());
    ASSERT_TRUE(canvas);
    const QRect board = place(canvas->board());
    const QRect inspector = place(canvas->inspectorColumn());
    const auto part = [&](QWidget* stop) {
        const QRect at = place(stop);
        if (at.bottom() < board.top())
            return 0;
        if (at.right() < board.left())
            return 1;
        if (at.left() >= inspector.left())
            return 3;
        return 2;
    };
    int last = 0;
    for (QWidget* stop : expectWholeRound()) {
        if (!canvas->isAncestorOf(stop))
            continue;
        const int now = part(stop);
        EXPECT_GE(now, last) << stop->metaObject()->className();
        last = now;
    }
    EXPECT_EQ(last, 3) << "the inspector is reached";
}

} // namespace
} // namespace olbrix
