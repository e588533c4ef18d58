/*
 * Checks, names, writes and hashes a MIDI event. The kind's text links both directions: `toJson`
 * writes it and `BusEventDecoding::event` looks it up again, so changing a spelling makes events
 * already stored unreadable.
 */
#include "core/BusEvent.h"

#include "core/BusEventDecoding.h"

#include <QHashFunctions>

namespace olbrix {

std::optional<BusEvent> BusEvent::create(
    BusAddress address, Kind kind, std::uint8_t number, std::uint8_t value)
{
    // Both are unsigned, so the upper bound is enough: 127 passes, 128 does not.
    if (number > 127 || value > 127)
        return std::nullopt;
    return BusEvent { address, kind, number, value };
}

QString BusEvent::kindRawValue(Kind kind)
{
    switch (kind) {
    case Kind::note:
        return QStringLiteral("note");
    case Kind::cc:
        return QStringLiteral("cc");
    case Kind::program:
        return QStringLiteral("program");
    }
    return {};
}

std::optional<BusEvent::Kind> BusEvent::kindFromRawValue(const QString& text)
{
    // Searching through `kindRawValue` keeps the spellings in one place, but a new kind must also
    // join this list or its text will not be recognised. Case counts.
    for (const Kind kind : { Kind::note, Kind::cc, Kind::program }) {
        if (kindRawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QJsonObject BusEvent::toJson() const
{
    return QJsonObject {
        { QStringLiteral("address"), address.toJson() },
        { QStringLiteral("kind"), kindRawValue(kind) },
        { QStringLiteral("number"), number },
        { QStringLiteral("value"), value },
    };
}

BusEvent BusEvent::fromJson(const QJsonObject& object, const QString& path)
{
    return BusEventDecoding::event(object, path).orThrow();
}

size_t qHash(const BusEvent& event, size_t seed) noexcept
{
    return qHashMulti(seed, event.address, static_cast<int>(event.kind), event.number, event.value);
}

} // namespace olbrix
