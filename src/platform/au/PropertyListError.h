#pragma once

#include "platform/au/Error.h"

#include <string>

namespace au {

inline constexpr std::int32_t kErrorInvalidPropertyList = -3003;

// Why bytes were refused as a property list. The reader refuses rather than guesses: what it
// accepts, the writer writes back so that it reads equal.
class PropertyListError : public Error {
public:
    enum class Kind {
        // Neither the binary nor the XML format.
        notAPropertyList,
        // The format's structure does not hold: an offset, a reference or a length out of bounds,
        // an unknown marker, a dictionary key that is no text.
        malformed,
        // A key or a text holds the character U+0000.
        nulCharacter,
        // A key or a text is not valid UTF-8 (or, in the binary format, not valid UTF-16).
        invalidText,
        // Containers nested deeper than `kMaximumDepth`.
        tooDeep,
        // More values than the input's size could hold (a container shared over and over).
        tooLarge,
        // A date, a uid, a set or a null: kinds of value no effect state holds.
        unsupportedValue,
    };

    // Containers inside containers, the top one counting as 1.
    static constexpr int kMaximumDepth = 64;

    PropertyListError(Kind kind, const std::string& detail);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace au
