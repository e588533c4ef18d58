/*
 * Checks and converts the text of property lists. The UTF-8 check decodes each character in full,
 * because overlong forms, surrogates and values past the last code point show only in the decoded
 * number. The UTF-16 path joins surrogate pairs and encodes the result itself, so its output needs
 * no second check.
 */
#include "platform/au/PropertyListText.h"

#include "platform/au/PropertyListError.h"

namespace au::PropertyListText {

namespace {

// Expects a code point that is already valid. The size of the code picks one to four bytes: U+20AC
// lies below 0x10000 and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // A character cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, but two bytes must encode at
        // least 0x80.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

void require(std::string_view text, const char* what)
{
    // Encoding is checked first, so a text with both faults is reported as invalidText.
    if (!isValidUtf8(text))
        throw PropertyListError(PropertyListError::Kind::invalidText, std::string(what) + " is not valid UTF-8");
    if (text.find('\0') != std::string_view::npos)
        throw PropertyListError(PropertyListError::Kind::nulCharacter, std::string(what) + " holds U+0000");
}

std::string fromUtf16BigEndian(std::span<const std::uint8_t> bytes, const char* what)
{
    const auto unit = [&bytes](std::size_t i) { return std::uint32_t(bytes[2 * i] << 8 | bytes[2 * i + 1]); };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half carries ten bits above the 0x10000 offset: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. The extra step of the index then skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Either a high half without a low one after it, or a low half that no high one
            // introduced.
            throw PropertyListError(
                PropertyListError::Kind::invalidText, std::string(what) + " holds a lone UTF-16 surrogate");
        }
        if (code == 0)
            throw PropertyListError(PropertyListError::Kind::nulCharacter, std::string(what) + " holds U+0000");
        appendUtf8(out, code);
    }
    return out;
}

} // namespace au::PropertyListText
