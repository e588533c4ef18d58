/*
 * Returns a copy of the first table entry whose id matches exactly, or nullopt.
 */
#include "ui/shell/WindowSpec.h"

namespace olbrix {

std::optional<WindowSpec> windowSpec(const QString& id)
{
    for (const WindowSpec& spec : kWindowSpecs) {
        if (id == QLatin1String(spec.id))
            return spec;
    }
    return std::nullopt;
}

} // namespace olbrix
