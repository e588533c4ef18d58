/*
 * Finds a window's entry in the fixed table by exact, case-sensitive id and returns a copy.
 */
#include "ui/shell/WindowDescription.h"

namespace olbrix {

std::optional<WindowDescription> windowDescription(const QString& id)
{
    for (const WindowDescription& desc : kWindowDescriptions) {
        if (id == QLatin1String(desc.id))
            return desc;
    }
    return std::nullopt;
}

} // namespace olbrix
