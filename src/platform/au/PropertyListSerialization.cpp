/*
 * Converts property values to bytes through a libplist tree, and bytes back to values through the
 * reader their first bytes call for. Writing checks the whole value first, then builds the tree,
 * lets libplist serialize it and copies the result out. The checks must come first, because the
 * tree building has no way to report a value it cannot represent. Nothing is shared between calls.
 */
#include "platform/au/PropertyListSerialization.h"

#include "platform/au/BinaryPropertyListReader.h"
#include "platform/au/PropertyListError.h"
#include "platform/au/PropertyListText.h"
#include "platform/au/XmlPropertyListReader.h"

#include <algorithm>
#include <memory>
#include <plist/plist.h>

namespace au::PropertyListSerialization {

namespace {

// Freeing the root frees its children too, so only the root of a tree is wrapped; a node handed to
// an array or dictionary belongs to that container.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Declared ahead because NodeMaker and toNode call each other for nested containers.
plist_t toNode(const PropertyValue& value);

struct NodeMaker {
    // Refused by `writable` before it comes here.
    plist_t operator()(std::monostate) const { return nullptr; }
    plist_t operator()(bool v) const { return plist_new_bool(v ? 1 : 0); }
    // libplist keeps integers as 64-bit patterns; a negative value round-trips through the cast.
    plist_t operator()(std::int64_t v) const { return plist_new_uint(std::uint64_t(v)); }
    plist_t operator()(double v) const { return plist_new_real(v); }
    // Passed without a length, so the text would end at its first NUL; writableText has refused
    // such texts by now.
    plist_t operator()(const std::string& v) const { return plist_new_string(v.c_str()); }
    plist_t operator()(const PropertyData& v) const
    {
        // The length goes along, so zero bytes inside the data are kept.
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
        // Keys are cut at a NUL just as texts are, which is why writable checks them with the same
        // rule.
        for (const auto& [key, item] : v)
            plist_dict_set_item(dict, key.c_str(), toNode(item));
        return dict;
    }
};

plist_t toNode(const PropertyValue& value)
{
    return std::visit(NodeMaker {}, value.storage());
}

bool writableText(const std::string& text)
{
    return PropertyListText::isValidUtf8(text) && text.find('\0') == std::string::npos;
}

// Depth is that of the value itself, the root being 1. An array at depth 64 passes and one at 65
// is refused, while a number or text inside the 64th container is still fine, because only
// containers are measured.
bool writable(const PropertyValue& value, int depth)
{
    if (value.holdsNothing())
        return false;
    if (const auto* text = value.as<std::string>())
        return writableText(*text);
    if (const auto* array = value.as<PropertyArray>()) {
        if (depth > PropertyListError::kMaximumDepth)
            return false;
        for (const auto& item : *array) {
            if (!writable(item, depth + 1))
                return false;
        }
    }
    if (const auto* dictionary = value.as<PropertyDictionary>()) {
        if (depth > PropertyListError::kMaximumDepth)
            return false;
        for (const auto& [key, item] : *dictionary) {
            if (!writableText(key) || !writable(item, depth + 1))
                return false;
        }
    }
    return true;
}

// XML 1.0 carries no control character but tab and line feed (a carriage return comes back as a
// line feed), and no U+FFFE or U+FFFF.
bool xmlCarriesText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Compared as an unsigned byte, since the bytes of a multi-byte character would be
        // negative in a signed char and look like control characters.
        if (byte < 0x20 && byte != '\t' && byte != '\n')
            return false;
        // U+FFFE is EF BF BE in UTF-8 and U+FFFF is EF BF BF; clearing the lowest bit of the third
        // byte matches both at once.
        if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF
            && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

bool xmlCarries(const PropertyValue& value)
{
    if (const auto* text = value.as<std::string>())
        return xmlCarriesText(*text);
    if (const auto* array = value.as<PropertyArray>())
        return std::all_of(array->begin(), array->end(), xmlCarries);
    if (const auto* dictionary = value.as<PropertyDictionary>())
        return std::all_of(dictionary->begin(), dictionary->end(),
            [](const auto& entry) { return xmlCarriesText(entry.first) && xmlCarries(entry.second); });
    return true;
}

using Writer = void (*)(plist_t, char**, uint32_t*);
using Freer = void (*)(char*);

// Shared by both formats. The writer and freer must belong together, as the buffer is libplist's
// and is released by its own function after the copy. None means the value was refused or the
// library produced no bytes.
std::optional<std::vector<std::uint8_t>> write(const PropertyValue& value, Writer writer, Freer freer)
{
    if (!isWritable(value))
        return std::nullopt;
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
    if (!xmlCarries(value))
        return std::nullopt;
    return write(value, plist_to_xml, plist_to_xml_free);
}

bool isWritable(const PropertyValue& value)
{
    return writable(value, 1);
}

PropertyValue read(const std::vector<std::uint8_t>& bytes)
{
    const std::span<const std::uint8_t> view(bytes);
    // The size is tested first so that the comparison stays inside the input. Only these six
    // letters choose the binary reader; the version digits behind them are not looked at here.
    if (bytes.size() >= 6 && std::equal(bytes.begin(), bytes.begin() + 6, "bplist"))
        return BinaryPropertyListReader::read(view);
    if (XmlPropertyListReader::looksLikeXml(view))
        return XmlPropertyListReader::read(view);
    throw PropertyListError(PropertyListError::Kind::notAPropertyList, {});
}

std::optional<PropertyValue> propertyList(const std::vector<std::uint8_t>& bytes)
{
    // Only a refusal turns into none; any other exception, such as a failed allocation, still
    // reaches the caller.
    try {
        return read(bytes);
    } catch (const PropertyListError&) {
        return std::nullopt;
    }
}

} // namespace au::PropertyListSerialization
