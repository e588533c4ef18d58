/*
 * Turns a selection of output UIDs into one device id that can be opened. resolve() drops the
 * aggregate of the previous call, lets OutputRouting choose the route, then either looks up a
 * single device or goes through buildAggregate() to create a private aggregate clocked by the main
 * device. The id of a created aggregate stays in m_aggregateID until destroyAggregate(), which the
 * next resolve() and the destructor also run. Steps go to the log and to a short trace, and
 * failures leave as DeviceError.
 */
#include "audio/MultiOutputDevice.h"

#include "audio/CoreAudioProperty.h"
#include "core/AppIdentity.h"
#include "core/OutputRouting.h"
#include "platform/hal/Hal.h"

#include <QUuid>

namespace olbrix {

namespace {

QString inQuotes(const QString& text)
{
    return u'"' + text + u'"';
}

QString quotedList(const QStringList& items)
{
    QStringList parts;
    for (const auto& item : items)
        parts << inQuotes(item);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// direct(uid: "A"), aggregate(main: "A", others: ["B", "C"]) or silent.
QString printed(const OutputRoute& route)
{
    if (const auto* direct = route.asDirect())
        return QStringLiteral("direct(uid: %1)").arg(inQuotes(direct->uid));
    // Both values go into one arg() call, which replaces the markers in a single pass; in chained
    // calls a UID that itself contains "%2" would be taken for a marker.
    if (const auto* aggregate = route.asAggregate())
        return QStringLiteral("aggregate(main: %1, others: %2)")
            .arg(inQuotes(aggregate->main), quotedList(aggregate->others));
    return QStringLiteral("silent");
}

} // namespace

// description() runs while the object is still being built and reads kind, text and status, so
// m_what must stay declared after them. Keeping the bytes as a member lets what() return a pointer
// that lives as long as the error.
MultiOutputDevice::DeviceError::DeviceError(Kind kind, QString text, std::int32_t status)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_status(status)
    , m_what(description().toUtf8())
{
}

QString MultiOutputDevice::DeviceError::description() const
{
    switch (m_kind) {
    case Kind::unknownDevice:
        return QStringLiteral("Output device %1 is no longer connected.").arg(m_text);
    case Kind::osStatus:
        return QStringLiteral("%1 failed (%2).").arg(m_text).arg(m_status);
    case Kind::noOutputsSelected:
        break;
    }
    return QStringLiteral("No outputs selected.");
}

MultiOutputDevice::MultiOutputDevice()
    : m_logger(kApplicationPrefix, "multi-output")
{
}

MultiOutputDevice::~MultiOutputDevice()
{
    destroyAggregate();
}

void MultiOutputDevice::log(const QString& line)
{
    m_logger.info(line.toStdString());
    m_trace.append(line);
    // Drops lines from the front, so the trace keeps the latest 40: the 41st pushes out the first.
    while (m_trace.size() > kTraceLimit)
        m_trace.removeFirst();
}

MultiOutputDevice::Resolution MultiOutputDevice::resolve(const QStringList& selectedUIDs,
    const std::optional<QString>& preferredMainUID, const QHash<QString, bool>& driftEnabled)
{
    // Comes before routing, so a selection that then throws leaves m_aggregateID empty rather than
    // naming the device of an earlier selection.
    destroyAggregate();
    const auto route = OutputRouting::route(selectedUIDs, preferredMainUID);
    log(QStringLiteral("route: ") + printed(route));
    if (route.isSilent())
        throw DeviceError::noOutputsSelected();
    if (const auto* direct = route.asDirect()) {
        const auto id = deviceID(direct->uid);
        if (!id)
            throw DeviceError::unknownDevice(direct->uid);
        log(QStringLiteral("direct → device %1 (%2) — no aggregate needed").arg(*id).arg(direct->uid));
        return { *id, route, false };
    }
    return buildAggregate(route, driftEnabled);
}

// Expects an aggregate route: asAggregate() is dereferenced unchecked, which holds because
// resolve() has already dealt with silent and direct routes.
MultiOutputDevice::Resolution MultiOutputDevice::buildAggregate(
    const OutputRoute& route, const QHash<QString, bool>& driftEnabled)
{
    namespace key = hal::aggregate_key;
    const auto& main = route.asAggregate()->main;
    const auto members = route.deviceUIDs();
    // All members are looked up before anything is created, so a missing output is reported by its
    // own UID rather than as a failed create call.
    for (const auto& uid : members) {
        if (!deviceID(uid))
            throw DeviceError::unknownDevice(uid);
    }
    hal::PropertyArray subDevices;
    QStringList drifting;
    for (const auto& uid : members) {
        // The main device is the clock the others follow, so it gets no compensation; a member
        // absent from the map does. With main A, members A, B and C, and a map holding only C =
        // false, A gets false, B true and C false, and the log lists ["B"].
        const bool drift = uid != main && driftEnabled.value(uid, true);
        if (drift)
            drifting << uid;
        hal::Dictionary entry;
        entry[key::uid] = uid.toStdString();
        entry[key::driftCompensation] = drift;
        subDevices.emplace_back(std::move(entry));
    }
    // A new UUID for each build keeps the UID from clashing with that of an earlier aggregate.
    const auto aggregateUID = QStringLiteral("%1.output.%2")
                                  .arg(QString::fromLatin1(kApplicationPrefix),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    hal::Dictionary description;
    description[key::name] = "OLBRIX Output";
    description[key::uid] = aggregateUID.toStdString();
    description[key::isPrivate] = true;
    description[key::isStacked] = true;
    description[key::mainSubDevice] = main.toStdString();
    description[key::subDevices] = std::move(subDevices);
    hal::ObjectID device = 0;
    const auto status = hal::createAggregateDevice(description, &device);
    log(QStringLiteral("AudioHardwareCreateAggregateDevice → status %1, id %2, clock=%3, drift on %4")
            .arg(status)
            .arg(device)
            .arg(main, quotedList(drifting)));
    // An id of 0 counts as a failure even with a success status. m_aggregateID is set only past
    // this check, so destroyAggregate() is not handed the result of a failed create.
    if (status != hal::kNoError || device == 0)
        throw DeviceError::osStatus(QStringLiteral("AudioHardwareCreateAggregateDevice"), status);
    m_aggregateID = device;
    return { device, route, true };
}

void MultiOutputDevice::destroyAggregate()
{
    if (!m_aggregateID)
        return;
    const auto id = *m_aggregateID;
    const auto status = hal::destroyAggregateDevice(id);
    log(QStringLiteral("AudioHardwareDestroyAggregateDevice(%1) → status %2").arg(id).arg(status));
    // The id is forgotten whatever the status, so a repeated call does nothing.
    m_aggregateID.reset();
}

std::optional<hal::ObjectID> MultiOutputDevice::deviceID(const QString& uid)
{
    std::vector<hal::ObjectID> devices;
    try {
        devices = AudioObject::system().readArray<hal::ObjectID>(hal::kSelectorDevices, hal::kScopeGlobal);
    } catch (const CoreAudioError&) {
        // Callers cannot tell an unreadable device list from an absent UID: resolve() reports both
        // as unknownDevice.
        return std::nullopt;
    }
    for (const auto id : devices) {
        // The try sits inside the loop so that one device whose UID cannot be read is logged and
        // skipped while the search goes on.
        try {
            if (AudioObject(id).readString(hal::kSelectorDeviceUID, hal::kScopeGlobal) == uid)
                return id;
        } catch (const CoreAudioError& error) {
            oslog::Logger(kApplicationPrefix, "multi-output")
                .error(QStringLiteral("device %1 passed over looking for %2: %3")
                           .arg(id)
                           .arg(uid, error.description())
                           .toStdString());
        }
    }
    return std::nullopt;
}

std::optional<QString> MultiOutputDevice::defaultOutputUID()
{
    try {
        const auto output = AudioObject::system().read<hal::ObjectID>(
            hal::kSelectorDefaultOutputDevice, hal::kScopeGlobal, 0);
        return AudioObject(output).readString(hal::kSelectorDeviceUID, hal::kScopeGlobal);
    } catch (const CoreAudioError&) {
        return std::nullopt;
    }
}

} // namespace olbrix
