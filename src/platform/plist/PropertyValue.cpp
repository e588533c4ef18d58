/*
 * Reads a stored property as a number or a Boolean, accepting integers for both.
 */
#include "platform/plist/PropertyValue.h"

namespace plist {

std::optional<double> PropertyValue::number() const
{
    if (const auto* real = as<double>())
        return *real;
    if (const auto* integer = as<std::int64_t>())
        return double(*integer);
    return std::nullopt;
}

std::optional<bool> PropertyValue::flag() const
{
    if (const auto* value = as<bool>())
        return *value;
    // A real is not converted: integer 2 gives true, 1.0 gives none.
    if (const auto* integer = as<std::int64_t>())
        return *integer != 0;
    return std::nullopt;
}

} // namespace plist
