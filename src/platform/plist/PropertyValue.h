#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plist {

class PropertyValue;

using PropertyData = std::vector<std::uint8_t>;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;

// One property-list value: a plug-in's full state (a dictionary of them), an aggregate device's
// description. Integers are signed 64-bit, texts UTF-8. A value made from nothing holds nothing:
// a dictionary entry about to be given one; no property list carries it.
class PropertyValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, PropertyData,
        PropertyArray, PropertyDictionary>;

    PropertyValue() = default;
    PropertyValue(bool value)
        : m_storage(value)
    {
    }
    PropertyValue(int value)
        : m_storage(std::int64_t(value))
    {
    }
    PropertyValue(std::int64_t value)
        : m_storage(value)
    {
    }
    PropertyValue(double value)
        : m_storage(value)
    {
    }
    PropertyValue(const char* value)
        : m_storage(std::string(value))
    {
    }
    PropertyValue(std::string value)
        : m_storage(std::move(value))
    {
    }
    PropertyValue(PropertyData value)
        : m_storage(std::move(value))
    {
    }
    PropertyValue(PropertyArray value)
        : m_storage(std::move(value))
    {
    }
    PropertyValue(PropertyDictionary value)
        : m_storage(std::move(value))
    {
    }

    const Storage& storage() const { return m_storage; }

    template <typename T> const T* as() const { return std::get_if<T>(&m_storage); }

    bool holdsNothing() const { return std::holds_alternative<std::monostate>(m_storage); }
    // The value as a number when it is an integer or a real.
    std::optional<double> number() const;
    // A Boolean, or an integer read as non-zero.
    std::optional<bool> flag() const;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    Storage m_storage;
};

} // namespace plist
