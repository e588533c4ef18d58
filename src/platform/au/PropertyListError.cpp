/*
 * Composes the sentence the base error carries: fixed words for the kind, then the detail in
 * parentheses if there is one.
 */
#include "platform/au/PropertyListError.h"

namespace au {

namespace {

std::string sentence(PropertyListError::Kind kind)
{
    using Kind = PropertyListError::Kind;
    switch (kind) {
    case Kind::notAPropertyList:
        return "the data is not a property list";
    case Kind::malformed:
        return "the property list is damaged";
    case Kind::nulCharacter:
        return "a text in the property list holds a NUL character";
    case Kind::invalidText:
        return "a text in the property list is not valid Unicode";
    case Kind::tooDeep:
        return "the property list nests deeper than " + std::to_string(PropertyListError::kMaximumDepth)
            + " levels";
    case Kind::tooLarge:
        return "the property list declares more values than its size can hold";
    case Kind::unsupportedValue:
        return "the property list holds a kind of value effects do not store";
    }
    // Reached only by a value outside the enumeration. Without a default case, a compiler can warn
    // about a new kind that has no sentence.
    return "the property list cannot be read";
}

} // namespace

// For malformed with the detail "an empty integer", the description reads "the property list is
// damaged (an empty integer)".
PropertyListError::PropertyListError(Kind kind, const std::string& detail)
    : Error(kErrorInvalidPropertyList, detail.empty() ? sentence(kind) : sentence(kind) + " (" + detail + ")")
    , m_kind(kind)
{
}

} // namespace au
