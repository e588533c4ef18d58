// The property-list readers fed arbitrary bytes: an effect state arrives in a preset someone
// shared. Whatever they accept, the writer writes and the readers read back equal; whatever they
// refuse, they refuse with a PropertyListError and nothing else.
#include "FuzzSame.h"
#include "platform/au/PropertyListError.h"
#include "platform/au/PropertyListSerialization.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace au;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    PropertyValue value(false);
    try {
        value = PropertyListSerialization::read(bytes);
    } catch (const PropertyListError&) {
        return 0;
    }
    const auto binary = PropertyListSerialization::binaryData(value);
    if (!binary || !sameValue(PropertyListSerialization::read(*binary), value))
        std::abort();
    // XML cannot carry every text (control characters), so it may decline; what it writes reads equal.
    if (const auto xml = PropertyListSerialization::xmlData(value); xml && !sameValue(PropertyListSerialization::read(*xml), value))
        std::abort();
    return 0;
}
