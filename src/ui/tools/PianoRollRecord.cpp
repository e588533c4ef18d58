/*
 * Copies a journal record with its channel, number, value and time forced into range, leaving the
 * record passed in as it was.
 */
#include "ui/tools/PianoRollRecord.h"

#include <QTimeZone>
#include <algorithm>

namespace olbrix::PianoRollRecord {

BusEventRecord inRange(const BusEventRecord& record)
{
    BusEventRecord clamped = record;
    clamped.event.address.channel = std::clamp<std::int64_t>(record.event.address.channel, 1, 16);
    clamped.event.number = std::min<std::uint8_t>(record.event.number, 127);
    clamped.event.value = std::min<std::uint8_t>(record.event.value, 127);
    // An invalid time becomes 0, the start of 1970.
    const qint64 at = record.at.isValid() ? record.at.toMSecsSinceEpoch() : 0;
    clamped.at
        = QDateTime::fromMSecsSinceEpoch(std::clamp<qint64>(at, 0, kLatestMilliseconds), QTimeZone::utc());
    return clamped;
}

} // namespace olbrix::PianoRollRecord
