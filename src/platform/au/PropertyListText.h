#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The rules every key and text of a property list meets, on both the reading and the writing
// side. Pure; any thread.
namespace au::PropertyListText {

// Well-formed UTF-8: no overlong form, no surrogate, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// Throws `PropertyListError` (invalidText, nulCharacter) unless the text is valid UTF-8 without
// U+0000. `what` names it in the error ("a key", "a text").
void require(std::string_view text, const char* what);

// UTF-16 code units (big-endian pairs of bytes) to UTF-8; throws `PropertyListError` for a lone
// surrogate or U+0000.
std::string fromUtf16BigEndian(std::span<const std::uint8_t> bytes, const char* what);

} // namespace au::PropertyListText
