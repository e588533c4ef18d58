#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <variant>

namespace olbrix {

// One source of the mix: what is tapped, its gain and the destinations it feeds. A plain value;
// the mix controller owns the list.
struct MixChannel {
    struct SystemMix {
        friend bool operator==(const SystemMix&, const SystemMix&) = default;
    };
    struct App {
        std::uint32_t processObjectID = 0;
        friend bool operator==(const App&, const App&) = default;
    };
    struct InputDevice {
        std::uint32_t deviceID = 0;
        friend bool operator==(const InputDevice&, const InputDevice&) = default;
    };
    using Kind = std::variant<SystemMix, App, InputDevice>;

    QString id;
    QString name;
    Kind kind;
    // Linear; not limited to any range.
    float gain = 1.0f;
    QSet<QString> destinationIDs;

    // "sys", "app." or "dev." followed by the object id in decimal.
    static QString idFor(const Kind& kind);

    friend bool operator==(const MixChannel&, const MixChannel&) = default;
};

} // namespace olbrix
