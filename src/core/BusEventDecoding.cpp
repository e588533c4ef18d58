/*
 * Turns parsed JSON into addresses, events and journal records, `record` calling `event` and
 * `event` calling `address`. Each function returns at the first field that fails and hands that
 * failure up unchanged. The path is extended on the way down, so a failure names the field within
 * the whole object.
 */
#include "core/BusEventDecoding.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace olbrix::BusEventDecoding {

JsonDecoded<BusAddress> address(const QJsonObject& object, const QString& path)
{
    using namespace JsonDecoding;
    // These bounds allow `fromRawValue` to be dereferenced unchecked below: a number that is no
    // bank has already failed here.
    const auto bank = integerAt(object, QStringLiteral("bank"), path, MasterBank::studio, MasterBank::clock);
    if (!bank)
        return bank.failure();
    const auto channel = integerAt(object, QStringLiteral("channel"), path);
    if (!channel)
        return channel.failure();
    return BusAddress { *MasterBank::fromRawValue(*bank), *channel };
}

JsonDecoded<BusEvent> event(const QJsonObject& object, const QString& path)
{
    using namespace JsonDecoding;
    const auto addressObject = objectAt(object, QStringLiteral("address"), path);
    if (!addressObject)
        return addressObject.failure();
    const auto decodedAddress = address(*addressObject, joinPath(path, QStringLiteral("address")));
    if (!decodedAddress)
        return decodedAddress.failure();
    const auto kindText = stringAt(object, QStringLiteral("kind"), path);
    if (!kindText)
        return kindText.failure();
    const auto kind = BusEvent::kindFromRawValue(*kindText);
    if (!kind)
        return JsonDecodingFailure { JsonDecodingError::Kind::dataCorrupted,
            joinPath(path, QStringLiteral("kind")), QStringLiteral("unknown kind \"%1\"").arg(*kindText) };
    // 0 to 255 is what the byte fields hold, so the casts below lose nothing. A 200 is accepted
    // here, though `BusEvent::create` would refuse it.
    const auto number = integerAt(object, QStringLiteral("number"), path, 0, 255);
    if (!number)
        return number.failure();
    const auto value = integerAt(object, QStringLiteral("value"), path, 0, 255);
    if (!value)
        return value.failure();
    return BusEvent { *decodedAddress, *kind, static_cast<std::uint8_t>(*number),
        static_cast<std::uint8_t>(*value) };
}

JsonDecoded<BusEventRecord> record(const QJsonObject& object)
{
    using namespace JsonDecoding;
    const auto at = numberAt(object, QStringLiteral("at"), {});
    if (!at)
        return at.failure();
    // The range has to be checked before the conversion to an integer, which is undefined for NaN
    // or a value that does not fit. At the limit, 9.0e15 seconds make 9.0e18 milliseconds, just
    // under the 64-bit maximum of about 9.22e18. Times before 1970 are cut towards the past:
    // -0.0005 seconds becomes -1 millisecond.
    const double seconds = *at;
    // QDateTime holds roughly ±292 million years; anything beyond is no receive time.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return JsonDecodingFailure { JsonDecodingError::Kind::dataCorrupted, QStringLiteral("at"),
            QStringLiteral("date out of range") };
    // Whole milliseconds, cut rather than rounded (…05.9996 is …05.999, not …06.000); the
    // microsecond step first absorbs the double's own error, so a stored .123 stays .123.
    // In doubles: the microseconds of the farthest dates allowed exceed 64-bit integers.
    const auto milliseconds = static_cast<qint64>(std::floor(std::round(seconds * 1.0e6) / 1000.0));
    const auto eventObject = objectAt(object, QStringLiteral("event"), {});
    if (!eventObject)
        return eventObject.failure();
    const auto decodedEvent = event(*eventObject, QStringLiteral("event"));
    if (!decodedEvent)
        return decodedEvent.failure();
    // Built in UTC, so the result does not depend on the machine's time zone.
    return BusEventRecord { QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()), *decodedEvent };
}

} // namespace olbrix::BusEventDecoding
