#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>

namespace olbrix {

// What the routing diagram's inspector shows and which card is drawn selected: a source (its
// channel id), a mix (its destination id), an output device (its UID), or an application or
// input device picked in the sidebar that is not a source yet (its process object id or device id).
struct RoutingCanvasFocus {
    enum class Kind { source, mix, device, pendingApp, pendingInput };

    Kind kind = Kind::mix;
    // The payload of source, mix and device.
    QString text;
    // The payload of pendingApp and pendingInput.
    std::uint32_t number = 0;

    static RoutingCanvasFocus source(const QString& channelID) { return { Kind::source, channelID, 0 }; }
    static RoutingCanvasFocus mix(const QString& destinationID) { return { Kind::mix, destinationID, 0 }; }
    static RoutingCanvasFocus device(const QString& uid) { return { Kind::device, uid, 0 }; }
    static RoutingCanvasFocus pendingApp(std::uint32_t processObjectID)
    {
        return { Kind::pendingApp, QString(), processObjectID };
    }
    static RoutingCanvasFocus pendingInput(std::uint32_t deviceID)
    {
        return { Kind::pendingInput, QString(), deviceID };
    }

    bool is(Kind k, const QString& payload) const { return kind == k && text == payload; }

    friend bool operator==(const RoutingCanvasFocus&, const RoutingCanvasFocus&) = default;
};

inline size_t qHash(const RoutingCanvasFocus& focus, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(focus.kind), focus.text, focus.number);
}

// The destination the plug-in picker is open for.
struct RoutingCanvasPluginTarget {
    QString id;
    friend bool operator==(const RoutingCanvasPluginTarget&, const RoutingCanvasPluginTarget&) = default;
};

} // namespace olbrix
