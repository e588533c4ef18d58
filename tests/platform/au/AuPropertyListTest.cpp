#include "platform/au/PropertyListSerialization.h"

#include <gtest/gtest.h>
#include <string>

namespace au::test {
namespace {

PropertyDictionary everyKind()
{
    return {
        { "flag", PropertyValue(true) },
        { "count", PropertyValue(std::int64_t(1) << 40) },
        { "negative", PropertyValue(std::int64_t(-7)) },
        { "real", PropertyValue(0.125) },
        { "text", PropertyValue("Grüße / ünïcode") },
        { "bytes", PropertyValue(PropertyData { 0, 1, 2, 255 }) },
        { "list",
            PropertyValue(PropertyArray { PropertyValue(1), PropertyValue("two"), PropertyValue(false) }) },
        { "nested", PropertyValue(PropertyDictionary { { "inner", PropertyValue(PropertyDictionary {}) } }) },
    };
}

TEST(AuPropertyList, BinaryFormBeginsWithItsMagicAndReadsBackEqual)
{
    const auto bytes = PropertyListSerialization::binaryData(everyKind());
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 8u);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");
    const auto read = PropertyListSerialization::propertyList(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PropertyValue(everyKind()));
}

TEST(AuPropertyList, ReadsTheXmlFormToo)
{
    const auto xml = PropertyListSerialization::xmlData(everyKind());
    ASSERT_TRUE(xml);
    EXPECT_EQ(std::string(xml->begin(), xml->begin() + 5), "<?xml");
    const auto read = PropertyListSerialization::propertyList(*xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PropertyValue(everyKind()));
}

TEST(AuPropertyList, BytesThatAreNoPropertyListReadAsNone)
{
    const auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    EXPECT_FALSE(PropertyListSerialization::propertyList({}));
    EXPECT_FALSE(PropertyListSerialization::propertyList(text("hello")));
    EXPECT_FALSE(PropertyListSerialization::propertyList(text("bplist00 but then nothing useful")));
    auto bytes = *PropertyListSerialization::binaryData(everyKind());
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(PropertyListSerialization::propertyList(bytes));
}

TEST(AuPropertyList, AnArrayAtTheTopIsAValueButNoDictionary)
{
    const auto bytes = PropertyListSerialization::binaryData(PropertyArray { PropertyValue(1) });
    const auto read = PropertyListSerialization::propertyList(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->as<PropertyDictionary>(), nullptr);
    EXPECT_NE(read->as<PropertyArray>(), nullptr);
}

} // namespace
} // namespace au::test
