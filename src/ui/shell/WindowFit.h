#pragma once

#include <QRect>
#include <QSize>

namespace olbrix {

// Room left around a window's content for the window manager's title bar and borders, which are
// not known before the window is first shown.
inline constexpr QSize kWindowDecorationAllowance { 16, 48 };

// The size a window opens at: `wanted`, shrunk to the room the screen leaves (its available
// geometry less the decoration allowance), never below `minimum` (empty: none).
QSize fittedWindowSize(const QSize& wanted, const QSize& minimum, const QRect& available);

} // namespace olbrix
