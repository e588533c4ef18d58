#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace olbrix {

// Room left around a window's content for the window manager's title bar and borders, which are
// not known before the window is first shown.
inline constexpr QSize kWindowDecorationAllowance { 16, 48 };

// The size a window opens at: `wanted`, shrunk to the room the screen leaves (its available
// geometry less the decoration allowance), never below `fittedMinimumSize` (empty: none).
QSize fittedWindowSize(const QSize& wanted, const QSize& minimum, const QRect& available);

// A window's minimum size on a screen: `minimum`, shrunk to the room the screen leaves, so that
// the window fits a small screen whole, frame and all; `minimum` itself without a screen.
QSize fittedMinimumSize(const QSize& minimum, const QRect& available);

// Where a tool window's frame of `frame` size opens: beside the main window's frame `main` (to
// its right, else to its left) with its top `cascade` steps lower, one step per tool window
// already open; where neither side has room, over the main window, cascaded from its top-left
// corner. Always whole on `available`, the main window's screen.
QPoint toolWindowPosition(const QRect& main, const QSize& frame, const QRect& available, int cascade);

} // namespace olbrix
