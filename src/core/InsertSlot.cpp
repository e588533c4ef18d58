/*
 * Hashes the same fields that equality compares, so equal slots hash alike.
 */
#include "core/InsertSlot.h"

#include <QHashFunctions>

namespace olbrix {

size_t qHash(const InsertSlot& s, size_t seed) noexcept
{
    return qHashMulti(seed, s.id, s.componentID, s.name, s.manufacturer, s.isBypassed, s.componentFormat);
}

} // namespace olbrix
