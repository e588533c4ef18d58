#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hal {

class PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using Dictionary = std::map<std::string, PropertyValue>;

/// A small property-list value: what aggregate descriptions are made of.
class PropertyValue {
public:
    using Storage
        = std::variant<std::monostate, bool, std::int64_t, double, std::string, PropertyArray, Dictionary>;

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
    PropertyValue(PropertyArray value)
        : m_storage(std::move(value))
    {
    }
    PropertyValue(Dictionary value)
        : m_storage(std::move(value))
    {
    }

    const Storage& storage() const { return m_storage; }

    /// A Boolean, or a number read as non-zero.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asDouble() const;
    const std::string* asString() const { return std::get_if<std::string>(&m_storage); }
    const PropertyArray* asArray() const { return std::get_if<PropertyArray>(&m_storage); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_storage); }

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    Storage m_storage;
};

/// Keys of an aggregate-device description.
namespace aggregate_key {
inline constexpr const char* name = "name";
inline constexpr const char* uid = "uid";
inline constexpr const char* isPrivate = "private";
inline constexpr const char* isStacked = "stacked";
inline constexpr const char* mainSubDevice = "master";
inline constexpr const char* subDevices = "subdevices";
inline constexpr const char* taps = "taps";
inline constexpr const char* tapAutoStart = "tapautostart";
inline constexpr const char* driftCompensation = "drift";
} // namespace aggregate_key

/// A description's text under `key` (empty when there is none or it is not text).
std::string textOf(const Dictionary& d, const char* key);
/// A description's flag under `key` (false when there is none).
bool flagOf(const Dictionary& d, const char* key);
/// The dictionaries listed under `key`; entries of another type are passed over.
std::vector<Dictionary> entriesOf(const Dictionary& d, const char* key);

} // namespace hal
