/*
 * Hashes a plug-in's URI and splits the hash into component codes.
 */
#include "platform/au/lv2/Lv2Identity.h"

namespace au::lv2 {

std::uint64_t uriHash(std::string_view uri)
{
    constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash = kOffsetBasis;
    for (const char c : uri) {
        // Cast first: where char is signed, a byte from 0x80 up would sign-extend and flip the
        // upper bits too.
        hash ^= std::uint8_t(c);
        hash *= kPrime;
    }
    return hash;
}

ComponentDescription componentDescription(std::string_view uri)
{
    const std::uint64_t hash = uriHash(uri);
    return ComponentDescription { kTypeEffect, FourCharCode(hash >> 32), FourCharCode(hash & 0xffffffffU), 0,
        0 };
}

} // namespace au::lv2
