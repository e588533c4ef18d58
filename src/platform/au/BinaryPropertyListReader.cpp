/*
 * Decodes one binary property list into a `PropertyValue` tree, or throws at the first thing it
 * cannot accept. `read` checks the header and builds a `Reader`, whose constructor validates the
 * trailer first, since the later bounds checks are measured against the sizes and table offset it
 * stores. `value` then walks the objects recursively: `offsetOf` turns an index into a position,
 * the marker byte there picks a decoder, and containers come back to `value` for their items.
 * Decoders get object bytes through `take`, which stops at the offset table, and one budget of
 * values is shared by the whole walk.
 */
#include "platform/au/BinaryPropertyListReader.h"

#include "platform/au/PropertyListError.h"
#include "platform/au/PropertyListText.h"

#include <bit>
#include <cstring>
#include <string>

namespace au::BinaryPropertyListReader {

namespace {

using Kind = PropertyListError::Kind;

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

[[noreturn]] void fail(Kind kind, const std::string& detail)
{
    throw PropertyListError(kind, detail);
}

// The first byte is the most significant: 01 02 gives 1 * 256 + 2 = 258. Callers pass at most
// eight bytes; with more, the leading ones would be shifted out.
std::uint64_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
        , m_budget(bytes.size())
    {
        readTrailer();
    }

    PropertyValue top() { return value(m_topObject, 1); }

private:
    void readTrailer()
    {
        // The least that can hold a value is 42 bytes: header, trailer, one object byte and one
        // offset-table byte. The check also keeps `last` within the span.
        if (m_bytes.size() < kHeaderSize + kTrailerSize + 2)
            fail(Kind::malformed, "too short");
        const auto trailer = m_bytes.last(kTrailerSize);
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = bigEndian(trailer.subspan(8, 8));
        m_topObject = bigEndian(trailer.subspan(16, 8));
        m_tableOffset = bigEndian(trailer.subspan(24, 8));
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            fail(Kind::malformed, "bad offset or reference size");
        const std::uint64_t tableEnd = m_bytes.size() - kTrailerSize;
        if (m_tableOffset <= kHeaderSize || m_tableOffset >= tableEnd)
            fail(Kind::malformed, "offset table out of bounds");
        // Dividing the table's room instead of multiplying the count keeps a huge count from
        // overflowing. In a 42-byte input with the table at 9 and one-byte offsets, the room is
        // (10 - 9) / 1, so one object at most.
        if (m_objectCount == 0 || m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize)
            fail(Kind::malformed, "object count out of bounds");
        if (m_topObject >= m_objectCount)
            fail(Kind::malformed, "top object out of bounds");
    }

    // Where object `index` begins; objects lie between the header and the offset table.
    std::uint64_t offsetOf(std::uint64_t index) const
    {
        // `index` must be below `m_objectCount`, which `readTrailer` checks for the top object and
        // `reference` for the rest; the read then stays inside the table.
        const std::uint64_t at = m_tableOffset + index * m_offsetSize;
        const std::uint64_t offset = bigEndian(m_bytes.subspan(at, m_offsetSize));
        if (offset < kHeaderSize || offset >= m_tableOffset)
            fail(Kind::malformed, "object offset out of bounds");
        return offset;
    }

    // `length` bytes at `at`, all before the offset table.
    std::span<const std::uint8_t> take(std::uint64_t at, std::uint64_t length) const
    {
        // Compares by subtraction because `at + length` could wrap for a length near 2^64. A zero
        // length exactly at the table is allowed and gives an empty span.
        if (at > m_tableOffset || length > m_tableOffset - at)
            fail(Kind::malformed, "a value runs past its bounds");
        return m_bytes.subspan(at, length);
    }

    // The count in a marker's low nibble, or the integer that follows it when the nibble is 15.
    // Advances `at` past what it read.
    std::uint64_t count(std::uint8_t marker, std::uint64_t& at) const
    {
        const std::uint64_t nibble = marker & 0x0F;
        if (nibble != 0x0F)
            return nibble;
        const std::uint8_t intMarker = take(at, 1)[0];
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            fail(Kind::malformed, "bad length marker");
        // The low nibble is a power of two, so 0 to 3 mean one to eight bytes. After a text marker
        // 5F, the bytes 10 14 give size 1 and value 20, and `at` moves on by two.
        const std::uint64_t size = std::uint64_t(1) << (intMarker & 0x0F);
        const std::uint64_t value = bigEndian(take(at + 1, size));
        at += 1 + size;
        return value;
    }

    // One more value; a container shared over and over cannot make more values than the bytes.
    void spend(std::uint64_t values)
    {
        // Six nested arrays, each naming the next twice and the last naming one boolean twice,
        // would expand to 127 values from a 66-byte input; a budget of 66 is too small for that.
        if (values > m_budget)
            fail(Kind::tooLarge, {});
        m_budget -= values;
    }

    std::uint64_t reference(std::uint64_t at) const
    {
        const std::uint64_t object = bigEndian(take(at, m_refSize));
        if (object >= m_objectCount)
            fail(Kind::malformed, "object reference out of bounds");
        return object;
    }

    // `depth` is 1 for the top object and grows by one per container, so a container that refers
    // to itself ends in an error by depth or budget, not in endless recursion.
    PropertyValue value(std::uint64_t index, int depth)
    {
        spend(1);
        std::uint64_t at = offsetOf(index);
        const std::uint8_t marker = take(at, 1)[0];
        ++at;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PropertyValue(marker == 0x09);
            fail(marker == 0x00 || marker == 0x0F ? Kind::unsupportedValue : Kind::malformed, "marker");
        case 0x1:
            return integer(marker, at);
        case 0x2:
            return real(marker, at);
        case 0x3:
            fail(Kind::unsupportedValue, "a date");
        case 0x4: {
            const std::uint64_t length = count(marker, at);
            const auto data = take(at, length);
            return PropertyValue(PropertyData(data.begin(), data.end()));
        }
        case 0x5:
        case 0x6:
            return PropertyValue(text(marker, at, "a text"));
        case 0x8:
            fail(Kind::unsupportedValue, "a uid");
        case 0xA:
            return array(marker, at, depth);
        case 0xC:
            fail(Kind::unsupportedValue, "a set");
        case 0xD:
            return dictionary(marker, at, depth);
        default:
            fail(Kind::malformed, "unknown marker");
        }
    }

    PropertyValue integer(std::uint8_t marker, std::uint64_t at) const
    {
        const unsigned power = marker & 0x0F;
        if (power > 4)
            fail(Kind::malformed, "integer size");
        const std::uint64_t size = std::uint64_t(1) << power;
        const auto bytes = take(at, size);
        // Eight bytes are a signed pattern; sixteen keep their value in the low eight, as the
        // writer's 64-bit integers need no more.
        const auto low = size == 16 ? bytes.subspan(8, 8) : bytes;
        // One, two and four bytes are zero-extended, so a single FF is 255, while eight bytes of
        // FF give -1.
        return PropertyValue(static_cast<std::int64_t>(bigEndian(low)));
    }

    PropertyValue real(std::uint8_t marker, std::uint64_t at) const
    {
        if (marker == 0x22) {
            const auto bits = static_cast<std::uint32_t>(bigEndian(take(at, 4)));
            return PropertyValue(double(std::bit_cast<float>(bits)));
        }
        if (marker == 0x23)
            return PropertyValue(std::bit_cast<double>(bigEndian(take(at, 8))));
        fail(Kind::malformed, "real size");
    }

    std::string text(std::uint8_t marker, std::uint64_t at, const char* what) const
    {
        const std::uint64_t units = count(marker, at);
        if ((marker >> 4) == 0x5) {
            const auto bytes = take(at, units);
            std::string result(bytes.begin(), bytes.end());
            PropertyListText::require(result, what);
            return result;
        }
        // Checked in units before doubling: 2^63 units times two would wrap to 0 and pass `take`
        // as an empty text.
        if (units > (m_tableOffset - std::min(at, m_tableOffset)) / 2)
            fail(Kind::malformed, "a text runs past its bounds");
        return PropertyListText::fromUtf16BigEndian(take(at, units * 2), what);
    }

    std::uint64_t containerCount(std::uint8_t marker, std::uint64_t& at, std::uint64_t refsPerEntry, int depth)
    {
        if (depth > PropertyListError::kMaximumDepth)
            fail(Kind::tooDeep, {});
        const std::uint64_t entries = count(marker, at);
        // Entries need their references in the bytes left: with 100 bytes and two-byte references,
        // at most 50 array items or 25 dictionary entries. This bounds the `reserve` in `array`
        // before memory is asked for.
        const std::uint64_t room = (m_tableOffset - std::min(at, m_tableOffset)) / (m_refSize * refsPerEntry);
        if (entries > room)
            fail(Kind::tooLarge, "more entries than bytes");
        return entries;
    }

    PropertyValue array(std::uint8_t marker, std::uint64_t at, int depth)
    {
        const std::uint64_t entries = containerCount(marker, at, 1, depth);
        PropertyArray items;
        items.reserve(entries);
        for (std::uint64_t i = 0; i < entries; ++i)
            items.push_back(value(reference(at + i * m_refSize), depth + 1));
        return PropertyValue(std::move(items));
    }

    PropertyValue dictionary(std::uint8_t marker, std::uint64_t at, int depth)
    {
        const std::uint64_t entries = containerCount(marker, at, 2, depth);
        PropertyDictionary items;
        for (std::uint64_t i = 0; i < entries; ++i) {
            // All key references come first, then all value references: with three entries and
            // one-byte references, keys are at 0 to 2 and values at 3 to 5 from `at`.
            std::string key = keyText(reference(at + i * m_refSize));
            PropertyValue item = value(reference(at + (entries + i) * m_refSize), depth + 1);
            // A repeated key keeps its last value.
            items.insert_or_assign(std::move(key), std::move(item));
        }
        return PropertyValue(std::move(items));
    }

    // Keys bypass `value` so that only text is accepted, and therefore pay the budget themselves.
    std::string keyText(std::uint64_t index)
    {
        spend(1);
        std::uint64_t at = offsetOf(index);
        const std::uint8_t marker = take(at, 1)[0];
        if ((marker >> 4) != 0x5 && (marker >> 4) != 0x6)
            fail(Kind::malformed, "a dictionary key is not text");
        return text(marker, at + 1, "a key");
    }

    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_budget;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_tableOffset = 0;
};

} // namespace

PropertyValue read(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "bplist00", kHeaderSize) != 0)
        fail(Kind::notAPropertyList, {});
    return Reader(bytes).top();
}

} // namespace au::BinaryPropertyListReader
