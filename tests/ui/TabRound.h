#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <vector>

namespace olbrix::test {

// The controls Tab (or Shift+Tab, with Qt::Key_Backtab) visits from `first` round to it again,
// `first` included; at most `limit` steps. Main thread, its window active.
inline std::vector<QWidget*> tabRound(QWidget* first, Qt::Key key, int limit = 400)
{
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> stops { first };
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget* now = QApplication::focusWidget();
        if (now == first || !now)
            break;
        stops.push_back(now);
    }
    return stops;
}

} // namespace olbrix::test
