#include "platform/hal/PropertyValue.h"

namespace hal {

std::optional<bool> PropertyValue::asBool() const
{
    if (const auto* value = std::get_if<bool>(&m_storage))
        return *value;
    if (const auto* value = std::get_if<std::int64_t>(&m_storage))
        return *value != 0;
    return std::nullopt;
}

std::optional<std::int64_t> PropertyValue::asInteger() const
{
    if (const auto* value = std::get_if<std::int64_t>(&m_storage))
        return *value;
    if (const auto* value = std::get_if<bool>(&m_storage))
        return *value ? 1 : 0;
    return std::nullopt;
}

std::optional<double> PropertyValue::asDouble() const
{
    if (const auto* value = std::get_if<double>(&m_storage))
        return *value;
    if (const auto* value = std::get_if<std::int64_t>(&m_storage))
        return double(*value);
    return std::nullopt;
}

} // namespace hal
