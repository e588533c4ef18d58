/*
 * Reads typed values out of a property-list variant and looks up description entries by key. A
 * stored value of an unsuited type gives an empty optional, which the lookups turn into an empty
 * or false default.
 */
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
    // True reads as 1 and false as 0; a double is not converted, so no fraction is lost silently.
    if (const auto* value = std::get_if<bool>(&m_storage))
        return *value ? 1 : 0;
    return std::nullopt;
}

std::optional<double> PropertyValue::asDouble() const
{
    if (const auto* value = std::get_if<double>(&m_storage))
        return *value;
    // Integers beyond 2^53 may be rounded here. A Boolean gives no number, unlike in asInteger.
    if (const auto* value = std::get_if<std::int64_t>(&m_storage))
        return double(*value);
    return std::nullopt;
}

std::string textOf(const Dictionary& d, const char* key)
{
    const auto found = d.find(key);
    const std::string* value = found == d.end() ? nullptr : found->second.asString();
    return value ? *value : std::string();
}

bool flagOf(const Dictionary& d, const char* key)
{
    const auto found = d.find(key);
    return found != d.end() && found->second.asBool().value_or(false);
}

std::vector<Dictionary> entriesOf(const Dictionary& d, const char* key)
{
    std::vector<Dictionary> result;
    const auto found = d.find(key);
    if (found == d.end() || !found->second.asArray())
        return result;
    // Matching entries are copied in their listed order, so the result does not depend on the
    // dictionary's lifetime.
    for (const auto& item : *found->second.asArray()) {
        if (const Dictionary* entry = item.asDictionary())
            result.push_back(*entry);
    }
    return result;
}

} // namespace hal
