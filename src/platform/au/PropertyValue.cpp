/*
 * Gives a real or an integer as a double, and none for other kinds.
 */
#include "platform/au/PropertyValue.h"

namespace au {

std::optional<double> PropertyValue::number() const
{
    if (const auto* real = as<double>())
        return *real;
    if (const auto* integer = as<std::int64_t>())
        return double(*integer);
    return std::nullopt;
}

} // namespace au
