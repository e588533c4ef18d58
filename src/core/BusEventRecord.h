#pragma once

#include "core/BusEvent.h"

#include <QDateTime>
#include <QJsonObject>

namespace olbrix {

// One journal entry: an event and when it was received (millisecond precision).
struct BusEventRecord {
    QDateTime at;
    BusEvent event;

    // {"at": seconds since 1970 with the fraction, "event": …}.
    QJsonObject toJson() const;
    // Throws `JsonDecodingError`.
    static BusEventRecord fromJson(const QJsonObject& object);

    friend bool operator==(const BusEventRecord&, const BusEventRecord&) = default;
};

size_t qHash(const BusEventRecord& record, size_t seed = 0) noexcept;

} // namespace olbrix
