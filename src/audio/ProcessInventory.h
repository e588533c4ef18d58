#pragma once

#include "core/AudioProcessInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/hal/Server.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

namespace olbrix {

// The live list of the audio server's process objects with their running-output and running-input
// flags, in the server's order. Watches the process list and, on every object it has seen, the two
// flags; re-reads on its own listener queue and publishes on the main thread only when the list
// changed. Owned by the application model; main thread.
class ProcessInventory final : public QObject {
    Q_OBJECT

public:
    explicit ProcessInventory(QObject* parent = nullptr);
    ~ProcessInventory() override;

    // Main thread. Registers the process-list listener and schedules a first reload.
    void activate();
    // Main thread, never the listener queue: waits for it. Also runs on destruction.
    void invalidate();

    // Main thread.
    const QList<AudioProcessInfo>& processes() const { return m_processes; }

    // Main thread; called after each publication.
    std::function<void()> onUpdate;

signals:
    void processesChanged();

private:
    struct Reloader;

    void publish(const QList<AudioProcessInfo>& processes);

    QList<AudioProcessInfo> m_processes;
    dispatch::Queue m_listenerQueue;
    std::shared_ptr<Reloader> m_reloader;
};

} // namespace olbrix
