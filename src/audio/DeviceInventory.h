#pragma once

#include "core/AudioDeviceInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/hal/Server.h"

#include <QList>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace olbrix {

// The live list of audio devices and the three default devices, in the audio server's order.
// Re-reads everything on its own listener queue at every change and publishes on the main thread
// only when the fresh snapshot differs from the last. Owned by the application model; main thread.
class DeviceInventory final : public QObject {
    Q_OBJECT

public:
    explicit DeviceInventory(QObject* parent = nullptr);
    ~DeviceInventory() override;

    // Main thread. Registers the listener and schedules a first reload; nothing when active.
    void activate();
    // Main thread. Removes the listener; nothing when inactive. Also runs on destruction.
    void invalidate();

    // Main thread.
    const QList<AudioDeviceInfo>& devices() const { return m_devices; }
    std::optional<std::uint32_t> defaultInputID() const { return m_defaultInputID; }
    std::optional<std::uint32_t> defaultOutputID() const { return m_defaultOutputID; }
    std::optional<std::uint32_t> defaultSystemOutputID() const { return m_defaultSystemOutputID; }
    // Whether the audio server answers (while it does not, it lists no device).
    bool isServerAnswering() const { return m_serverAnswering; }

    // Main thread; called after each publication.
    std::function<void()> onUpdate;

signals:
    void devicesChanged();
    void defaultInputIDChanged();
    void defaultOutputIDChanged();
    void defaultSystemOutputIDChanged();
    void serverAnsweringChanged();

private:
    struct Snapshot;
    struct Reloader;

    void publish(const Snapshot& snapshot);

    QList<AudioDeviceInfo> m_devices;
    std::optional<std::uint32_t> m_defaultInputID;
    std::optional<std::uint32_t> m_defaultOutputID;
    std::optional<std::uint32_t> m_defaultSystemOutputID;
    bool m_serverAnswering = true;
    dispatch::Queue m_listenerQueue;
    std::shared_ptr<Reloader> m_reloader;
    hal::PropertyListenerBlock m_listenerBlock;
};

} // namespace olbrix
