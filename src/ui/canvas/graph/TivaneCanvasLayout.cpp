/*
 * Turns a layout into its text and back, with one switch as the table of names for both
 * directions.
 */
#include "ui/canvas/graph/TivaneCanvasLayout.h"

namespace olbrix {

QString rawValue(TivaneCanvasLayout layout)
{
    switch (layout) {
    case TivaneCanvasLayout::flow:
        return QStringLiteral("flow");
    case TivaneCanvasLayout::rack:
        return QStringLiteral("rack");
    case TivaneCanvasLayout::hub:
        return QStringLiteral("hub");
    }
    return {};
}

std::optional<TivaneCanvasLayout> tivaneCanvasLayoutFromRawValue(const QString& text)
{
    // Compares exactly, so "rack" is found while "Rack" gives none.
    for (const auto layout : allTivaneCanvasLayouts)
        if (rawValue(layout) == text)
            return layout;
    return std::nullopt;
}

} // namespace olbrix
