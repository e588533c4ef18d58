#include "core/AudioProcessInfo.h"

#include <QHashFunctions>

namespace olbrix {

size_t qHash(const AudioProcessInfo& p, size_t seed) noexcept
{
    // An absent bundle id hashes apart from an empty one, as it compares apart.
    return qHashMulti(seed, p.id, p.pid, p.bundleID.has_value(), p.bundleID.value_or(QString()),
        p.isRunningOutput, p.isRunningInput);
}

} // namespace olbrix
