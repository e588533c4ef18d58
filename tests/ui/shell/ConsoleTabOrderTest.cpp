#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/Settle.h"
#include "ui/shell/SourceRailView.h"
#include "ui/shell/StylePicker.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace olbrix {
namespace {

// Tab and Shift+Tab through the console as a keyboard user meets it: after the mix was rebuilt
// while shown, which adds the rebuilt controls at the end of Qt's focus chain.
class ConsoleTabOrder : public test::ShellFixture {
protected:
    void SetUp() override
    {
        start();
        shell->styles().setCurrentStyle(ViewStyle::console);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        test::settleEvents();
        shell->model().chain().addChannel(SystemMixSource {}, QStringLiteral("system"));
        test::settleEvents();
    }

    // The stops from the first toolbar control round to it again.
    std::vector<QWidget*> round(Qt::Key key)
    {
        QWidget* first = window().stylePicker()->segment(StylePair::Slot::a);
        first->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops { first };
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* now = QApplication::focusWidget();
            if (now == first || !now)
                break;
            stops.push_back(now);
        }
        return stops;
    }

    QRect place(const QWidget* w) { return QRect(w->mapTo(&window(), QPoint(0, 0)), w->size()); }
};

TEST_F(ConsoleTabOrder, VisitsTheRailThenTheFormRowByRowAndBackAgain)
{
    const std::vector<QWidget*> stops = round(Qt::Key_Tab);
    ASSERT_GT(stops.size(), 8u);
    const auto rail = std::find(stops.begin(), stops.end(), window().sidebar()->findChild<QTreeWidget*>());
    ASSERT_NE(rail, stops.end()) << "the rail's list is a stop";
    QWidget* detail = window().detail();
    std::vector<QWidget*> form;
    for (QWidget* stop : stops) {
        SCOPED_TRACE(stop->metaObject()->className());
        // A frame around other controls shows no focus: it is never a stop.
        EXPECT_FALSE(qobject_cast<QScrollArea*>(stop));
        if (detail->isAncestorOf(stop)) {
            EXPECT_TRUE(std::find(stops.begin(), rail, stop) == rail) << "the form comes after the rail";
            form.push_back(stop);
        }
    }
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

    std::vector<QWidget*> back = round(Qt::Key_Backtab);
    ASSERT_EQ(back.size(), stops.size());
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(back, stops);
}

} // namespace
} // namespace olbrix
