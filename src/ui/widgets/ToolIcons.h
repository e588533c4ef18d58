#pragma once

#include <QColor>
#include <QIcon>

// The few symbols the views show, drawn here in one colour. Main thread only.
namespace olbrix::ToolIcons {

enum class Symbol {
    recordCircle,
    stopFill,
    checkmarkCircle,
    exclamationTriangle,
    magnifyingGlass,
    arrowClockwise
};

QIcon icon(Symbol symbol, const QColor& colour, int size = 16);

} // namespace olbrix::ToolIcons
