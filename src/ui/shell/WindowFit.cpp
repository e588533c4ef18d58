/*
 * Works out window sizes and positions from plain rectangles, without touching a window. Both size
 * functions take the same decoration allowance off the screen, and the opening size builds on the
 * fitted minimum.
 */
#include "ui/shell/WindowFit.h"

#include <algorithm>

namespace olbrix {

QSize fittedMinimumSize(const QSize& minimum, const QRect& available)
{
    if (available.isEmpty() || minimum.isEmpty())
        return minimum;
    // A 960 × 620 minimum on an 800 × 600 area becomes 784 × 552; the last step keeps both sides
    // at least 1.
    return minimum.boundedTo(available.size() - kWindowDecorationAllowance).expandedTo(QSize(1, 1));
}

QSize fittedWindowSize(const QSize& wanted, const QSize& minimum, const QRect& available)
{
    if (available.isEmpty())
        return wanted; // no screen to go by
    const QSize room = available.size() - kWindowDecorationAllowance;
    QSize size(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
    if (!minimum.isEmpty())
        size = size.expandedTo(fittedMinimumSize(minimum, available));
    return size.expandedTo(QSize(1, 1));
}

QPoint toolWindowPosition(const QRect& main, const QSize& frame, const QRect& available, int cascade)
{
    constexpr int kGap = 12;
    constexpr int kStep = 28;
    const int shift = kStep * std::max(0, cascade);
    QPoint at;
    // QRect::right() is left + width - 1, hence the + 1: a main frame from 0, 1280 wide, puts the
    // tool window at 1292.
    if (main.right() + 1 + kGap + frame.width() <= available.right() + 1)
        at = QPoint(main.right() + 1 + kGap, main.top() + shift);
    else if (main.left() - kGap - frame.width() >= available.left())
        at = QPoint(main.left() - kGap - frame.width(), main.top() + shift);
    else
        at = main.topLeft() + QPoint(2 * kStep + shift, 2 * kStep + shift);
    if (available.isEmpty())
        return at;
    // Whole on the screen; a window larger than the screen starts at its top-left corner.
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - frame.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - frame.height())));
    return at;
}

} // namespace olbrix
