/*
 * Tests a component against a query; a zero mask leaves flags unchecked, while mask 4 with flags 0
 * accepts only components without the version-3 flag.
 */
#include "platform/au/ComponentDescription.h"

namespace au {

bool matches(const ComponentDescription& query, const ComponentDescription& component)
{
    const auto field
        = [](FourCharCode wanted, FourCharCode actual) { return wanted == 0 || wanted == actual; };
    return field(query.type, component.type) && field(query.subtype, component.subtype)
        && field(query.manufacturer, component.manufacturer)
        && (component.flags & query.flagsMask) == (query.flags & query.flagsMask);
}

} // namespace au
