#pragma once

#include <QSize>
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace olbrix::test {

// A text of a view given less room than it needs: a label or button smaller than its text, a
// painted block smaller than its content, or one of them cut off by a widget around it.
struct CutText {
    QString widget;
    QString text;
    QSize given;
    QSize needed;
    // The part of it that shows, when something around it cuts it.
    QString clippedBy;
};

// Every visible text under `root` that is not given its room: a one-line label its text's
// width and height (a label made to elide its text, only the height), a wrapped label the
// height its text takes at its width, a button with a text its minimum size, a painted block
// without children the minimum height it asks for; and none of them cut by an ancestor (a
// scroll area's viewport scrolls, so it cuts nothing). Lay `root` out and show it first.
std::vector<CutText> cutTexts(const QWidget& root);

// One line per cut text, for a test's failure message.
std::string describe(const std::vector<CutText>& cuts);

// As the screen is once the event loop has caught up: every queued layout request handled.
void drawn();

} // namespace olbrix::test
