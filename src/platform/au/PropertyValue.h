#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace au {

class PropertyValue;

using PropertyData = std::vector<std::uint8_t>;
using PropertyArray = std::vector<PropertyValue>;
// A unit's full state is one of these: text keys, property-list values.
using PropertyDictionary = std::map<std::string, PropertyValue>;

// One property-list value. Integers are signed 64-bit, texts UTF-8.
class PropertyValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, PropertyData, PropertyArray,
        PropertyDictionary>;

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

    // The value as a number when it is an integer or a real.
    std::optional<double> number() const;

    friend bool operator==(const PropertyValue& a, const PropertyValue& b)
    {
        return a.m_storage == b.m_storage;
    }

private:
    Storage m_storage;
};

} // namespace au
