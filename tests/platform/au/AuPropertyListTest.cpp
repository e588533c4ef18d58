/*
 * Holds the property list serializer to a strict contract: what it writes reads back equal, in
 * binary and in XML, and what it cannot read faithfully it refuses with a kind of error. Round
 * trips start from PropertyValue trees; refusals start from bytes, many of them assembled by
 * Bplist with counts or references that are wrong on purpose. Where read throws, propertyList
 * answers with an empty optional, and the writers answer empty for values the readers would
 * refuse, so both directions are held to the same limits.
 */
#include "platform/au/PropertyListError.h"
#include "platform/au/PropertyListSerialization.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace au::test {
namespace {

// Some values are chosen to be awkward: an integer beyond 32 bits, text outside ASCII, an empty
// dictionary inside another. 0.125 is exact in binary, so a plain == suffices after a round trip.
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
    // A shorter result has to stop the test, since the next line reads the first eight bytes.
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
    // The same entry point takes both formats and tells them apart by their bytes.
    const auto read = PropertyListSerialization::propertyList(*xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PropertyValue(everyKind()));
}

TEST(AuPropertyList, BytesThatAreNoPropertyListReadAsNone)
{
    const auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    EXPECT_FALSE(PropertyListSerialization::propertyList({}));
    EXPECT_FALSE(PropertyListSerialization::propertyList(text("hello")));
    // The magic is right, but the whole text is 32 bytes long, which leaves no room for a 32-byte
    // trailer behind it.
    EXPECT_FALSE(PropertyListSerialization::propertyList(text("bplist00 but then nothing useful")));
    auto bytes = *PropertyListSerialization::binaryData(everyKind());
    // The trailer that leads to all the objects sits at the end, so the first half keeps its magic
    // but loses the way to its content.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(PropertyListSerialization::propertyList(bytes));
}

TEST(AuPropertyList, AnArrayAtTheTopIsAValueButNoDictionary)
{
    const auto bytes = PropertyListSerialization::binaryData(PropertyArray { PropertyValue(1) });
    const auto read = PropertyListSerialization::propertyList(*bytes);
    ASSERT_TRUE(read);
    // A mismatched kind gives null, so a caller that needs a dictionary has to check for it even
    // after a successful read.
    EXPECT_EQ(read->as<PropertyDictionary>(), nullptr);
    EXPECT_NE(read->as<PropertyArray>(), nullptr);
}

// A binary property list assembled object by object, so a test can say exactly which counts,
// offsets and references are wrong. References and offsets are one byte unless told otherwise.
struct Bplist {
    // Complete encoded objects, marker byte first. An object's position here is the number that
    // references to it use.
    std::vector<std::vector<std::uint8_t>> objects;
    // Index of the root object, written unchecked, so a test can point it past the last one.
    std::uint64_t top = 0;
    std::uint8_t offsetSize = 1;
    // Goes into the trailer alone; references inside the objects are not re-encoded to match.
    std::uint8_t refSize = 1;
    // Replaces the count in the trailer; left empty, the true number of objects is written.
    std::optional<std::uint64_t> objectCount = std::nullopt;

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects) {
            // Taken before the object is appended and counted from the start of the file, so the
            // first offset is 8, right behind the magic.
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t table = out.size();
        // Each entry is big-endian and offsetSize bytes wide. An offset that does not fit loses
        // its high bytes, so with the default of one byte the objects must start below 256.
        for (const std::uint64_t offset : offsets)
            for (int i = offsetSize - 1; i >= 0; --i)
                out.push_back(std::uint8_t(offset >> (8 * i)));
        const auto be64 = [&out](std::uint64_t v) {
            for (int i = 7; i >= 0; --i)
                out.push_back(std::uint8_t(v >> (8 * i)));
        };
        // The trailer is 32 bytes long: six zeros and the two sizes, then the object count, the
        // root index and the table's position as eight-byte numbers.
        out.insert(out.end(), { 0, 0, 0, 0, 0, 0, offsetSize, refSize });
        be64(objectCount.value_or(objects.size()));
        be64(top);
        be64(table);
        return out;
    }
};

std::vector<std::uint8_t> ascii(const std::string& text)
{
    // The low half of the marker holds the length, so "twice" begins with 0x55. This works up to
    // 14 characters: 15 announces a separate length object, and a larger size spills into the bits
    // that give the kind.
    std::vector<std::uint8_t> object { std::uint8_t(0x50 | text.size()) };
    for (const char c : text)
        object.push_back(std::uint8_t(c));
    return object;
}

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // Comparing i + 1 with the size keeps an empty string from wrapping below zero, and leaves out
    // a last digit without a partner.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::optional<PropertyListError::Kind> refusal(const std::vector<std::uint8_t>& bytes)
{
    // An empty result means the bytes were accepted. Exceptions of another type are not caught
    // here and fail the calling test.
    try {
        PropertyListSerialization::read(bytes);
        return std::nullopt;
    } catch (const PropertyListError& error) {
        return error.kind();
    }
}

// Values nested `depth` deep, arrays and dictionaries by turns, the top one counting as 1.
PropertyValue nested(int depth)
{
    PropertyValue value(std::int64_t(7));
    // Builds from the inside out, so the container for level 1 goes on last and is a dictionary. A
    // depth of 2 gives { "k": [7] }: the integer is not counted as a level.
    for (int level = depth; level >= 1; --level) {
        if (level % 2 == 0)
            value = PropertyValue(PropertyArray { value });
        else
            value = PropertyValue(PropertyDictionary { { "k", value } });
    }
    return value;
}

// A chain of `levels` arrays, each holding the next one `times` times, around an integer: with
// twice, 2^levels values from a few dozen bytes.
std::vector<std::uint8_t> arrayChain(int levels, int times)
{
    Bplist list;
    for (int i = 0; i < levels; ++i) {
        // The count shares the marker byte, so times can be at most 14. Object i refers to object
        // i + 1, which makes the last array refer to the integer appended after the loop. Each
        // array is stored once: 40 levels with two references each take 40 * 3 + 2 = 122 bytes of
        // objects.
        std::vector<std::uint8_t> array { std::uint8_t(0xA0 | times) };
        array.insert(array.end(), times, std::uint8_t(i + 1));
        list.objects.push_back(array);
    }
    list.objects.push_back({ 0x10, 0x01 });
    return list.bytes();
}

using Kind = PropertyListError::Kind;

TEST(AuPropertyList, RefusesWhatItCannotReadFaithfullyWithATypedReason)
{
    // The first is a shared preset's state that made the old reader abort: a dictionary whose
    // key is "b", U+0000.
    const std::string nulKey = "62706c6973743030d101026200e900001001080b100000000000000101000000000000000300000000"
                               "000000000000000000000012";
    // Put together by hand, because xmlData gives no bytes for a value nested too deeply.
    std::vector<std::uint8_t> deepXml;
    {
        std::string text = "<plist>";
        for (int i = 0; i < 65; ++i)
            text += "<array>";
        for (int i = 0; i < 65; ++i)
            text += "</array>";
        text += "</plist>";
        deepXml.assign(text.begin(), text.end());
    }
    const auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // In the rows that spell out objects, the high half of a marker gives the kind and the low
    // half a count, with 0xF meaning that the count follows as an integer. The dictionary row thus
    // claims 0x40 = 64 pairs, which need 128 bytes of references in a file of 44 bytes. Such
    // claims have to be weighed against the file's size before memory is set aside for them.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // The exact kind matters, not just the refusal. An array holding itself is expected as
        // tooLarge, not tooDeep, and a NUL is nulCharacter in the binary form but malformed as an
        // XML character reference.
        Kind kind;
    } cases[] = {
        { "NUL in a key", fromHex(nulKey), Kind::nulCharacter },
        { "NUL in a text", Bplist { { ascii(std::string("a\0b", 3)) } }.bytes(), Kind::nulCharacter },
        { "a key that is not UTF-8",
            Bplist { { { 0xD1, 1, 2 }, { 0x52, 0xC3, 0x28 }, { 0x10, 0x01 } } }.bytes(), Kind::invalidText },
        { "a text that is not UTF-8", Bplist { { { 0x51, 0xFF } } }.bytes(), Kind::invalidText },
        { "an overlong UTF-8 slash", Bplist { { { 0x52, 0xC0, 0xAF } } }.bytes(), Kind::invalidText },
        { "a lone UTF-16 surrogate", Bplist { { { 0x61, 0xD8, 0x00 } } }.bytes(), Kind::invalidText },
        { "a key that is a number", Bplist { { { 0xD1, 1, 1 }, { 0x10, 0x01 } } }.bytes(), Kind::malformed },
        { "nesting one level too deep", arrayChain(PropertyListError::kMaximumDepth + 1, 1), Kind::tooDeep },
        { "XML nesting one level too deep", deepXml, Kind::tooDeep },
        { "an array of 2^60 entries", Bplist { { { 0xAF, 0x13, 0x10, 0, 0, 0, 0, 0, 0, 0 } } }.bytes(),
            Kind::tooLarge },
        { "a dictionary of more pairs than bytes", Bplist { { { 0xDF, 0x10, 0x40 } } }.bytes(), Kind::tooLarge },
        { "one array shared 2^40 times", arrayChain(40, 2), Kind::tooLarge },
        { "an array holding itself", Bplist { { { 0xA1, 0x00 } } }.bytes(), Kind::tooLarge },
        { "a reference past the last object", Bplist { { { 0xA1, 0x05 } } }.bytes(), Kind::malformed },
        { "an offset into the trailer",
            [] {
                auto bytes = Bplist { { { 0x09 } } }.bytes();
                // With one single-byte object the file is 8 + 1 + 1 + 32 = 42 bytes long, and byte
                // 9 is the only entry of the offset table. It is made to point at 40, inside the
                // trailer.
                bytes[9] = std::uint8_t(bytes.size() - 2);
                return bytes;
            }(),
            Kind::malformed },
        { "a text longer than the file", Bplist { { { 0x5F, 0x10, 0x7F, 'a' } } }.bytes(), Kind::malformed },
        { "more objects than the offset table holds",
            [] {
                Bplist list { { { 0x09 } } };
                // The table has a single entry, so a reader that believed this count would run on
                // through the trailer and past the end.
                list.objectCount = 1000;
                return list.bytes();
            }(),
            Kind::malformed },
        { "a top object that does not exist",
            [] {
                Bplist list { { { 0x09 } } };
                // One object means that 0 is the only valid index.
                list.top = 3;
                return list.bytes();
            }(),
            Kind::malformed },
        { "references of nine bytes",
            [] {
                Bplist list { { { 0x09 } } };
                // Nine bytes do not fit into a 64-bit number.
                list.refSize = 9;
                return list.bytes();
            }(),
            Kind::malformed },
        { "a truncated list",
            [&nulKey] {
                auto bytes = fromHex(nulKey);
                // The last 32 bytes no longer line up with the trailer, so its fields are read
                // from shifted positions.
                bytes.resize(bytes.size() - 4);
                return bytes;
            }(),
            Kind::malformed },
        { "a date", Bplist { { { 0x33, 0x41, 0, 0, 0, 0, 0, 0, 0 } } }.bytes(), Kind::unsupportedValue },
        { "a uid", Bplist { { { 0x80, 0x01 } } }.bytes(), Kind::unsupportedValue },
        { "a null", Bplist { { { 0x00 } } }.bytes(), Kind::unsupportedValue },
        { "a set", Bplist { { { 0xC0 } } }.bytes(), Kind::unsupportedValue },
        { "XML with a NUL reference", text("<plist><dict><key>a&#0;b</key><true/></dict></plist>"),
            Kind::malformed },
        { "XML that is not UTF-8", text("<plist><string>\xFF</string></plist>"), Kind::invalidText },
        { "XML that declares entities",
            text("<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>"), Kind::malformed },
        { "XML with a key and no value", text("<plist><dict><key>a</key></dict></plist>"), Kind::malformed },
        { "XML with a date", text("<plist><date>2020-01-01T00:00:00Z</date></plist>"), Kind::unsupportedValue },
        { "neither format", text("{\"json\": true}"), Kind::notAPropertyList },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entry points are checked on the same bytes: the throwing one for its reason, the
        // optional one for giving nothing.
        EXPECT_EQ(refusal(c.bytes), c.kind);
        EXPECT_FALSE(PropertyListSerialization::propertyList(c.bytes));
    }
}

// Equal as values are (0 equal to -0), and NaN equal to NaN: what a round trip must keep.
bool same(const PropertyValue& a, const PropertyValue& b)
{
    // Once both hold the same kind, b.as below cannot give null for the kind found in a.
    if (a.storage().index() != b.storage().index())
        return false;
    if (const auto* x = a.as<double>()) {
        const double y = *b.as<double>();
        // Plain == would call NaN different from itself. It does treat 0 and -0 as equal, so a
        // lost sign of zero goes unnoticed here.
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    if (const auto* x = a.as<PropertyArray>()) {
        const auto& y = *b.as<PropertyArray>();
        // The sizes are compared first because this form of std::equal takes no end for the second
        // range. Elements go through same again, so a NaN deep inside is treated alike.
        return x->size() == y.size() && std::equal(x->begin(), x->end(), y.begin(), same);
    }
    if (const auto* x = a.as<PropertyDictionary>()) {
        const auto& y = *b.as<PropertyDictionary>();
        // Entries are paired by iteration order, so both dictionaries must list equal keys in the
        // same order.
        return x->size() == y.size()
            && std::equal(x->begin(), x->end(), y.begin(),
                [](const auto& p, const auto& q) { return p.first == q.first && same(p.second, q.second); });
    }
    return a == b;
}

TEST(AuPropertyList, EveryKindOfValueTheReadersAcceptIsWrittenSoThatItReadsBackEqual)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The integers sit on both sides of the one-, two- and four-byte limits and at the ends of the
    // 64-bit range. 0.1 has no exact binary form, so its XML text needs enough digits to lead back
    // to the same double. The four-byte UTF-8 character needs a surrogate pair in UTF-16, and
    // "<&>" has to be escaped in XML.
    const struct {
        const char* what;
        PropertyValue value;
    } cases[] = {
        { "true", PropertyValue(true) },
        { "false", PropertyValue(false) },
        { "integers of every width",
            PropertyValue(PropertyArray { PropertyValue(0), PropertyValue(255), PropertyValue(256),
                PropertyValue(65536), PropertyValue(std::int64_t(1) << 32), PropertyValue(-1),
                PropertyValue(std::numeric_limits<std::int64_t>::min()),
                PropertyValue(std::numeric_limits<std::int64_t>::max()) }) },
        { "reals",
            PropertyValue(PropertyArray { PropertyValue(0.1), PropertyValue(-0.0), PropertyValue(0.5),
                PropertyValue(1e300), PropertyValue(inf), PropertyValue(-inf), PropertyValue(nan) }) },
        { "texts",
            PropertyValue(PropertyArray { PropertyValue(""), PropertyValue("plain"),
                PropertyValue("Grüße — ünïcode"), PropertyValue("\xF0\x9F\x8E\xB9 keys"), PropertyValue("<&>") }) },
        { "data", PropertyValue(PropertyArray { PropertyValue(PropertyData {}), PropertyValue(PropertyData { 0, 255 }) }) },
        { "empty containers", PropertyValue(PropertyArray { PropertyValue(PropertyArray {}),
                                  PropertyValue(PropertyDictionary {}) }) },
        { "keys beyond ASCII", PropertyValue(PropertyDictionary { { "Grüße", PropertyValue(1) },
                                   { "\xF0\x9F\x8E\xB9", PropertyValue(2) }, { "", PropertyValue(3) } }) },
        { "the deepest nesting", nested(PropertyListError::kMaximumDepth) },
        { "every kind together", PropertyValue(everyKind()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both formats run on the same value, so a kind that just one of them supports would show
        // up here.
        for (const bool xml : { false, true }) {
            SCOPED_TRACE(xml ? "XML" : "binary");
            const auto bytes = xml ? PropertyListSerialization::xmlData(c.value)
                                   : PropertyListSerialization::binaryData(c.value);
            ASSERT_TRUE(bytes);
            // Uses the throwing form, so a refusal fails the test as an exception that carries its
            // reason.
            const PropertyValue read = PropertyListSerialization::read(*bytes);
            EXPECT_TRUE(same(read, c.value));
        }
    }
}

TEST(AuPropertyList, AValueTheReadersWouldRefuseIsNotWritten)
{
    // Texts with a NUL are built with an explicit length, since a plain literal would end at the
    // NUL and be writable. Faults are placed in values, in keys and inside containers, because the
    // check has to walk the whole tree; the nested row goes one level past the deepest that the
    // round-trip test accepts.
    const PropertyValue cases[] = {
        PropertyValue(std::string("a\0b", 3)),
        PropertyValue("\xC3\x28"),
        PropertyValue(PropertyDictionary { { std::string("k\0", 2), PropertyValue(1) } }),
        PropertyValue(PropertyDictionary { { "\xFF", PropertyValue(1) } }),
        nested(PropertyListError::kMaximumDepth + 1),
        // A value made from nothing, as a dictionary entry gets one before it is given its own.
        PropertyValue(),
        PropertyValue(PropertyArray { PropertyValue(1), PropertyValue() }),
        PropertyValue(PropertyDictionary { { "state", PropertyValue() } }),
    };
    for (const auto& value : cases) {
        // The predicate and the two writers have to agree, so a caller can ask first and rely on
        // the answer.
        EXPECT_FALSE(PropertyListSerialization::isWritable(value));
        EXPECT_FALSE(PropertyListSerialization::binaryData(value));
        EXPECT_FALSE(PropertyListSerialization::xmlData(value));
    }
}

TEST(AuPropertyList, ReadsSixteenByteIntegersSingleRealsAndSharedValues)
{
    // What other writers produce: a 16-byte integer, a 4-byte real, one text referenced twice.
    Bplist list { { { 0xA4, 1, 2, 3, 3 }, { 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42 },
        { 0x22, 0x3F, 0xC0, 0, 0 }, ascii("twice") } };
    // The root array refers to objects 1, 2, 3 and 3. The wide integer is accepted because its
    // value, 42, fits 64 bits, and 0x3FC00000 is 1.5 as a single-precision real. Sharing as such
    // is allowed: the text is stored once and comes out as two equal values, unlike the chain
    // whose sharing multiplies to 2^40.
    const PropertyValue read = PropertyListSerialization::read(list.bytes());
    EXPECT_EQ(read, PropertyValue(PropertyArray { PropertyValue(42), PropertyValue(1.5), PropertyValue("twice"),
                        PropertyValue("twice") }));
}

} // namespace
} // namespace au::test
