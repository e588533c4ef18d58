#include "core/BusEventRecord.h"

#include "core/JsonDecoding.h"

#include <QHashFunctions>
#include <QTimeZone>
#include <cmath>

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
    using namespace JsonDecoding;
    const double seconds = requireNumber(object, QStringLiteral("at"), {});
    // QDateTime holds roughly ±292 million years; anything beyond is no receive time.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, QStringLiteral("at"),
            QStringLiteral("date out of range"));
    // Whole milliseconds, cut rather than rounded (…05.9996 is …05.999, not …06.000); the
    // microsecond step first absorbs the double's own error, so a stored .123 stays .123.
    // In doubles: the microseconds of the farthest dates allowed exceed 64-bit integers.
    const auto milliseconds = static_cast<qint64>(std::floor(std::round(seconds * 1.0e6) / 1000.0));
    return BusEventRecord {
        QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()),
        BusEvent::fromJson(requireObject(object, QStringLiteral("event"), {}), QStringLiteral("event")),
    };
}

size_t qHash(const BusEventRecord& record, size_t seed) noexcept
{
    return qHashMulti(seed, record.at.toMSecsSinceEpoch(), record.event);
}

} // namespace olbrix
