/*
 * Builds small mix values in memory, so graph and geometry tests need no devices or audio engine.
 * A case starts from a mix holding just the main destination and appends sends, devices, channels
 * or inserts made by the other helpers.
 */
#pragma once

#include "ui/canvas/graph/TivaneCanvasSnapshot.h"

#include <QUuid>

namespace olbrix::test {

// Plain snapshots for the canvas graph rules: Main alone, then whatever a case adds.
inline MixDestination mainDestination()
{
    MixDestination main;
    main.id = QStringLiteral("main");
    main.name = QStringLiteral("Main");
    main.isMain = true;
    return main;
}

// The number goes into both id and name: 2 gives "send.2" and "Send 2". Use different numbers
// within one snapshot to keep the ids distinct.
inline MixDestination sendDestination(int number)
{
    MixDestination send;
    send.id = QStringLiteral("send.%1").arg(number);
    send.name = QStringLiteral("Send %1").arg(number);
    return send;
}

inline TivaneCanvasSnapshot emptyMix()
{
    TivaneCanvasSnapshot snapshot;
    snapshot.destinations.push_back(mainDestination());
    return snapshot;
}

inline AudioDeviceInfo outputDevice(std::uint32_t id, const QString& uid, const QString& name,
    AudioTransport transport = AudioTransport::Kind::usb, double rate = 48000)
{
    return AudioDeviceInfo { id, uid, name, transport, 0, 2, rate, false };
}

// Goes to main unless told otherwise; pass an empty set for a source that is routed nowhere.
inline MixChannel source(const QString& id, const QString& name, SourceKind kind, float gain = 1.0f,
    QSet<QString> destinations = { QStringLiteral("main") })
{
    return MixChannel { id, name, std::move(kind), gain, std::move(destinations) };
}

// Each call draws a new UUID, so two inserts with the same name are still different slots.
inline InsertSlot insert(const QString& name, bool bypassed = false)
{
    return InsertSlot { QUuid::createUuid(), QStringLiteral("00000000:00000000:00000000"), name,
        QStringLiteral("Acme"), bypassed };
}

} // namespace olbrix::test
