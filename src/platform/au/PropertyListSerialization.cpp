#include "platform/au/PropertyListSerialization.h"

#include <limits>
#include <memory>
#include <plist/plist.h>

namespace au::PropertyListSerialization {

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

plist_t toNode(const PropertyValue& value);

struct NodeMaker {
    plist_t operator()(bool v) const { return plist_new_bool(v ? 1 : 0); }
    // libplist keeps integers as 64-bit patterns; a negative value round-trips through the cast.
    plist_t operator()(std::int64_t v) const { return plist_new_uint(std::uint64_t(v)); }
    plist_t operator()(double v) const { return plist_new_real(v); }
    plist_t operator()(const std::string& v) const { return plist_new_string(v.c_str()); }
    plist_t operator()(const PropertyData& v) const
    {
        return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
    }
    plist_t operator()(const PropertyArray& v) const
    {
        plist_t array = plist_new_array();
        for (const auto& item : v)
            plist_array_append_item(array, toNode(item));
        return array;
    }
    plist_t operator()(const PropertyDictionary& v) const
    {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : v)
            plist_dict_set_item(dict, key.c_str(), toNode(item));
        return dict;
    }
};

plist_t toNode(const PropertyValue& value)
{
    return std::visit(NodeMaker {}, value.storage());
}

std::optional<PropertyValue> fromNode(plist_t node);

std::optional<PropertyValue> fromArray(plist_t node)
{
    PropertyArray array;
    const uint32_t count = plist_array_get_size(node);
    array.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto item = fromNode(plist_array_get_item(node, i));
        if (!item)
            return std::nullopt;
        array.push_back(std::move(*item));
    }
    return PropertyValue(std::move(array));
}

std::optional<PropertyValue> fromDictionary(plist_t node)
{
    PropertyDictionary dict;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    std::optional<PropertyValue> result;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
            free(key);
            result = PropertyValue(std::move(dict));
            break;
        }
        auto value = fromNode(item);
        if (!value || !key) {
            free(key);
            break;
        }
        dict.insert_or_assign(std::string(key), std::move(*value));
        free(key);
    }
    free(iter);
    return result;
}

std::optional<PropertyValue> fromNode(plist_t node)
{
    if (!node)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return PropertyValue(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PropertyValue(std::int64_t(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PropertyValue(v);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PropertyValue(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PropertyValue(bytes ? PropertyData(begin, begin + length) : PropertyData {});
    }
    case PLIST_ARRAY:
        return fromArray(node);
    case PLIST_DICT:
        return fromDictionary(node);
    default:
        return std::nullopt;
    }
}

using Writer = void (*)(plist_t, char**, uint32_t*);
using Freer = void (*)(char*);

std::optional<std::vector<std::uint8_t>> write(const PropertyValue& value, Writer writer, Freer freer)
{
    PlistPtr root(toNode(value));
    char* bytes = nullptr;
    uint32_t length = 0;
    writer(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::vector<std::uint8_t> data(bytes, bytes + length);
    freer(bytes);
    return data;
}

} // namespace

std::optional<std::vector<std::uint8_t>> binaryData(const PropertyValue& value)
{
    return write(value, plist_to_bin, plist_to_bin_free);
}

std::optional<std::vector<std::uint8_t>> xmlData(const PropertyValue& value)
{
    return write(value, plist_to_xml, plist_to_xml_free);
}

std::optional<PropertyValue> propertyList(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t node = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &node);
    PlistPtr root(node);
    return fromNode(root.get());
}

} // namespace au::PropertyListSerialization
