/*
 * Reads typed values out of a description dictionary, turning a missing key or a value of the
 * wrong type into an empty or false result, so callers need no checks but cannot tell absent from
 * empty.
 */
#include "platform/hal/AggregateDescription.h"

namespace hal {

std::string textOf(const Dictionary& d, const char* key)
{
    const auto found = d.find(key);
    const std::string* value = found == d.end() ? nullptr : found->second.as<std::string>();
    return value ? *value : std::string();
}

bool flagOf(const Dictionary& d, const char* key)
{
    const auto found = d.find(key);
    return found != d.end() && found->second.flag().value_or(false);
}

std::vector<Dictionary> entriesOf(const Dictionary& d, const char* key)
{
    std::vector<Dictionary> result;
    const auto found = d.find(key);
    const auto* items = found == d.end() ? nullptr : found->second.as<PropertyArray>();
    if (!items)
        return result;
    for (const auto& item : *items) {
        // The entry is copied, so the result does not depend on the lifetime of d.
        if (const auto* entry = item.as<Dictionary>())
            result.push_back(*entry);
    }
    return result;
}

} // namespace hal
