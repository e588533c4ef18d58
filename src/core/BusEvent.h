#pragma once

#include "core/BusAddress.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace olbrix {

// One MIDI message the application understands. The 0-to-127 ranges are kept by `create` and
// by the packet decoder, not by the fields.
struct BusEvent {
    // A note-on with non-zero velocity, a control change, a program change.
    enum class Kind { note, cc, program };

    BusAddress address;
    Kind kind;
    // Key, controller or program.
    std::uint8_t number;
    // Velocity, controller value, or 0 for a program change.
    std::uint8_t value;

    // None if the number or the value is above 127.
    static std::optional<BusEvent> create(
        BusAddress address, Kind kind, std::uint8_t number, std::uint8_t value);

    static QString kindRawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& text);

    // {"address": …, "kind": "note" | "cc" | "program", "number": …, "value": …}.
    QJsonObject toJson() const;
    // Throws `JsonDecodingError`; the channel and 0-to-127 ranges are not checked.
    static BusEvent fromJson(const QJsonObject& object, const QString& path = {});

    friend bool operator==(const BusEvent&, const BusEvent&) = default;
};

size_t qHash(const BusEvent& event, size_t seed = 0) noexcept;

} // namespace olbrix
