#pragma once

#include <QString>
#include <cstdint>

namespace olbrix {

// 'dev#' as the 32-bit code whose most significant byte is 'd'.
constexpr std::uint32_t fourCharCode(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
        | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// The code's four bytes, most significant first, decoded as Mac OS Roman (which gives every byte a
// character, so unlike other encodings it never needs the "????" stand-in).
QString fourCharString(std::uint32_t code);

} // namespace olbrix
