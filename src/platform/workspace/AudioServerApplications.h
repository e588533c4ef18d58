#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/hal/Server.h"

#include <QtGlobal>
#include <mutex>
#include <set>

namespace workspace {

class Workspace;

// Keeps a workspace's running applications in step with the audio server's processes: every
// process object with a process id is listed under its bundle id and name. Follows the
// server's process list through a listener on a serial queue of its own.
// Not thread-safe: construct, start, stop and destroy on one control thread, never on its queue.
class AudioServerApplications {
public:
    explicit AudioServerApplications(Workspace& workspace);
    ~AudioServerApplications(); // stops
    AudioServerApplications(const AudioServerApplications&) = delete;
    AudioServerApplications& operator=(const AudioServerApplications&) = delete;

    // Lists the processes now and follows changes; false when the server could not be listened
    // to (the processes found now are still listed). Idempotent.
    bool start();
    // Stops following and takes the applications it listed off the workspace. Idempotent.
    void stop();

private:
    void refresh(); // on the queue, or on the control thread while the listener is off

    Workspace& m_workspace;
    dispatch::Queue m_queue;
    hal::PropertyListenerBlock m_listener;
    std::mutex m_mutex;
    std::set<qint64> m_listed;
};

} // namespace workspace
