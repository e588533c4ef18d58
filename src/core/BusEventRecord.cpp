/*
 * Writes, reads and hashes a journal entry, its time kept as seconds in a double: 1500
 * milliseconds become 1.5.
 */
#include "core/BusEventRecord.h"

#include "core/BusEventDecoding.h"

#include <QHashFunctions>

namespace olbrix {

QJsonObject BusEventRecord::toJson() const
{
    return QJsonObject {
        { QStringLiteral("at"), static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0 },
        { QStringLiteral("event"), event.toJson() },
    };
}

BusEventRecord BusEventRecord::fromJson(const QJsonObject& object)
{
    return BusEventDecoding::record(object).orThrow();
}

size_t qHash(const BusEventRecord& record, size_t seed) noexcept
{
    // Date equality compares instants, so the hash uses the instant too.
    return qHashMulti(seed, record.at.toMSecsSinceEpoch(), record.event);
}

} // namespace olbrix
