#pragma once

#include <cstdint>
#include <string>

namespace au {

// Component codes are four characters packed most significant byte first ('aufx').
using FourCharCode = std::uint32_t;

constexpr FourCharCode fourCharCode(const char (&text)[5])
{
    return (FourCharCode(std::uint8_t(text[0])) << 24) | (FourCharCode(std::uint8_t(text[1])) << 16)
        | (FourCharCode(std::uint8_t(text[2])) << 8) | FourCharCode(std::uint8_t(text[3]));
}

// The four characters of a code, for logs and tests.
std::string fourCharCodeText(FourCharCode code);

} // namespace au
