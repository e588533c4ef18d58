/*
 * Keeps a main-thread copy of the audio devices and defaults in step with the audio server.
 * Property listeners run the Reloader on the listener queue, where it reads a whole Snapshot,
 * compares it with the last one and sends a changed one to the main thread. There publish copies
 * it field by field into the inventory and signals the fields that differ. The two threads share
 * no snapshot state: lastSnapshot stays on the listener queue, owner on the main thread. The
 * Reloader is reached through weak pointers, so callbacks still queued at destruction find nothing
 * to do.
 */
#include "audio/DeviceInventory.h"

#include "audio/CoreAudioProperty.h"
#include "audio/TransportCode.h"
#include "core/AppIdentity.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/Logger.h"

#include <QSet>
#include <QStringList>
#include <array>

namespace olbrix {

namespace {

constexpr std::array<hal::PropertySelector, 5> kWatched = {
    hal::kSelectorDevices,
    hal::kSelectorDefaultInputDevice,
    hal::kSelectorDefaultOutputDevice,
    hal::kSelectorDefaultSystemOutputDevice,
    hal::kSelectorIsAlive,
};

hal::PropertyAddress globalAddress(hal::PropertySelector selector)
{
    return { selector, hal::kScopeGlobal, hal::kElementMain };
}

std::optional<AudioDeviceInfo> readDevice(hal::ObjectID id)
{
    // The UID is the one property a device must have, since churn is tracked by it and it stands
    // in for a missing name. A device that cannot give one is left out of the list; other
    // properties that fail to read fall back to 0 or false.
    const AudioObject device(id);
    const auto uid = device.tryReadString(hal::kSelectorDeviceUID, hal::kScopeGlobal);
    if (!uid)
        return std::nullopt;
    const auto name = device.tryReadString(hal::kSelectorName, hal::kScopeGlobal).value_or(*uid);
    const auto code
        = device.tryRead<std::uint32_t>(hal::kSelectorTransportType, hal::kScopeGlobal, 0).value_or(0);
    const auto rate
        = device.tryRead<double>(hal::kSelectorNominalSampleRate, hal::kScopeGlobal, 0.0).value_or(0.0);
    const auto hidden
        = device.tryRead<std::uint32_t>(hal::kSelectorIsHidden, hal::kScopeGlobal, 0).value_or(0) != 0;
    return AudioDeviceInfo { id, *uid, name, transportFromCode(code), device.channelCount(hal::kScopeInput),
        device.channelCount(hal::kScopeOutput), rate, hidden };
}

std::optional<std::uint32_t> readDefault(hal::PropertySelector selector)
{
    return AudioObject::system().tryRead<std::uint32_t>(selector, hal::kScopeGlobal, 0);
}

// Maps the ID 0 to no value, so that publish stores a missing default device and an unreadable one
// alike.
std::optional<std::uint32_t> nonZero(std::optional<std::uint32_t> id)
{
    return id && *id != 0 ? id : std::nullopt;
}

} // namespace

struct DeviceInventory::Snapshot {
    QList<AudioDeviceInfo> devices;
    std::optional<std::uint32_t> defaultInput;
    std::optional<std::uint32_t> defaultOutput;
    std::optional<std::uint32_t> defaultSystem;
    bool serverAnswering = true;
    // Decides in reload whether anything is published. Being defaulted, it takes in a field added
    // to Snapshot without further work.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// What the listener queue works with. Listener callbacks hold it weakly; `owner` is read and cleared
// only on the main thread, so a publication after the inventory is gone does nothing.
struct DeviceInventory::Reloader : std::enable_shared_from_this<Reloader> {
    DeviceInventory* owner = nullptr;
    oslog::Logger logger { kApplicationPrefix, "inventory" };
    std::optional<Snapshot> lastSnapshot; // listener queue only

    // Listener queue.
    void reload()
    {
        Snapshot snapshot;
        std::vector<hal::ObjectID> ids;
        // A failed read leaves ids empty and the reload goes on, so the failure is published as an
        // empty device list instead of leaving the old devices in place.
        try {
            ids = AudioObject::system().readArray<hal::ObjectID>(hal::kSelectorDevices, hal::kScopeGlobal);
        } catch (const CoreAudioError& error) {
            // A server that has gone lists no devices; anything else is a fault worth a line.
            if (error.status() != hal::kNotRunningError)
                logger.error(
                    QStringLiteral("device list unreadable: %1").arg(error.description()).toStdString());
        }
        for (const auto id : ids) {
            if (auto device = readDevice(id))
                snapshot.devices.append(std::move(*device));
        }
        snapshot.defaultInput = readDefault(hal::kSelectorDefaultInputDevice);
        snapshot.defaultOutput = readDefault(hal::kSelectorDefaultOutputDevice);
        snapshot.defaultSystem = readDefault(hal::kSelectorDefaultSystemOutputDevice);
        // A server that cannot say is taken to answer; one without a server installed does not.
        try {
            snapshot.serverAnswering
                = AudioObject::system().read<std::uint32_t>(hal::kSelectorIsAlive, hal::kScopeGlobal, 1) != 0;
        } catch (const CoreAudioError& error) {
            snapshot.serverAnswering = error.status() != hal::kNotRunningError;
        }
        // The first reload has nothing to compare with, so it publishes whatever it read and logs
        // no churn. Later ones stop here when a notification brought no difference.
        if (lastSnapshot && *lastSnapshot == snapshot)
            return;
        if (lastSnapshot)
            logChurn(lastSnapshot->devices, snapshot.devices);
        // This copy must come before the capture below moves the snapshot away, or the next
        // comparison would run against a moved-from value.
        lastSnapshot = snapshot;
        dispatch::Queue::main().async([weak = weak_from_this(), snapshot = std::move(snapshot)] {
            if (const auto self = weak.lock(); self && self->owner)
                self->owner->publish(snapshot);
        });
    }

    void logChurn(const QList<AudioDeviceInfo>& before, const QList<AudioDeviceInfo>& after) const
    {
        // Devices are matched by UID alone, so a new name, rate or object ID logs nothing. A line
        // reads +Name[uid] for an arrival and -Name[uid] for a departure, arrivals first.
        QSet<QString> beforeUIDs, afterUIDs;
        for (const auto& d : before)
            beforeUIDs.insert(d.uid);
        for (const auto& d : after)
            afterUIDs.insert(d.uid);
        QStringList lines;
        for (const auto& d : after) {
            if (!beforeUIDs.contains(d.uid))
                lines << QStringLiteral("+%1[%2]").arg(d.name, d.uid);
        }
        for (const auto& d : before) {
            if (!afterUIDs.contains(d.uid))
                lines << QStringLiteral("-%1[%2]").arg(d.name, d.uid);
        }
        if (!lines.isEmpty())
            logger.info(QStringLiteral("device churn: %1").arg(lines.join(u' ')).toStdString());
    }
};

DeviceInventory::DeviceInventory(QObject* parent)
    : QObject(parent)
    , m_listenerQueue(std::string(kApplicationPrefix) + ".device-inventory")
    , m_reloader(std::make_shared<Reloader>())
{
    m_reloader->owner = this;
}

DeviceInventory::~DeviceInventory()
{
    // Listeners go first, then the owner. A reload already running may hold the Reloader alive
    // past this point, and the cleared owner is what stops its publication from reaching a
    // destroyed object.
    invalidate();
    m_reloader->owner = nullptr;
}

void DeviceInventory::activate()
{
    // The listener block doubles as the active flag; a second registration would make each change
    // reload twice.
    if (m_listenerBlock)
        return;
    std::weak_ptr<Reloader> weak = m_reloader;
    m_listenerBlock = hal::makeListenerBlock([weak](std::uint32_t, const hal::PropertyAddress*) {
        if (const auto reloader = weak.lock())
            reloader->reload();
    });
    for (const auto selector : kWatched)
        hal::addPropertyListenerBlock(
            hal::kSystemObject, globalAddress(selector), m_listenerQueue, m_listenerBlock);
    // Queued after the listeners are registered, so a change during activation is not missed.
    // Going through the listener queue also keeps lastSnapshot on that one queue.
    m_listenerQueue.async([weak] {
        if (const auto reloader = weak.lock())
            reloader->reload();
    });
}

void DeviceInventory::invalidate()
{
    if (!m_listenerBlock)
        return;
    // Removal has to name the same address, queue and block as the registration did, hence the
    // shared kWatched table and the stored block.
    for (const auto selector : kWatched)
        hal::removePropertyListenerBlock(
            hal::kSystemObject, globalAddress(selector), m_listenerQueue, m_listenerBlock);
    // Allows a later activate to register again. The Reloader keeps its lastSnapshot, so if
    // nothing changed meanwhile, that activation publishes nothing.
    m_listenerBlock.reset();
}

void DeviceInventory::publish(const Snapshot& snapshot)
{
    // Stores before it emits, so a directly connected slot reads the new value. Fields assigned
    // further down still hold their old values at that moment; onUpdate runs once all of them are
    // in place.
    auto assign = [this](auto& field, const auto& value, void (DeviceInventory::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    };
    // First, so that whoever the device list tells reads the server's state with it.
    assign(m_serverAnswering, snapshot.serverAnswering, &DeviceInventory::serverAnsweringChanged);
    assign(m_devices, snapshot.devices, &DeviceInventory::devicesChanged);
    assign(m_defaultInputID, nonZero(snapshot.defaultInput), &DeviceInventory::defaultInputIDChanged);
    assign(m_defaultOutputID, nonZero(snapshot.defaultOutput), &DeviceInventory::defaultOutputIDChanged);
    assign(m_defaultSystemOutputID, nonZero(snapshot.defaultSystem),
        &DeviceInventory::defaultSystemOutputIDChanged);
    if (onUpdate)
        onUpdate();
}

} // namespace olbrix
