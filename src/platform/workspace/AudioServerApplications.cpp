/*
 * Mirrors the audio server's process list into the workspace. Each change makes refresh() read the
 * whole list again, drop the applications that are gone and register the rest, while m_listed
 * remembers which process ids this object put there. Refreshes run on the serial queue, one at a
 * time; stop() removes the listener, drains the queue and only then clears the list.
 */
#include "platform/workspace/AudioServerApplications.h"

#include "platform/hal/Hal.h"
#include "platform/workspace/Workspace.h"

#include <vector>

namespace workspace {

namespace {

const hal::PropertyAddress kProcessList { hal::kSelectorProcessObjects, hal::kScopeGlobal,
    hal::kElementMain };

// Asks for the size first, then for the ids. A failure gives an empty list, which refresh() treats
// as no processes running.
std::vector<hal::ObjectID> processObjects()
{
    std::uint32_t size = 0;
    if (hal::getPropertyDataSize(hal::kSystemObject, kProcessList, 0, nullptr, &size) != hal::kNoError)
        return {};
    std::vector<hal::ObjectID> ids(size / sizeof(hal::ObjectID));
    size = std::uint32_t(ids.size() * sizeof(hal::ObjectID));
    if (hal::getPropertyData(hal::kSystemObject, kProcessList, 0, nullptr, &size, ids.data())
        != hal::kNoError)
        return {};
    // The second call reports the bytes it really filled: with room for 8 ids and 6 returned, the
    // list shrinks to 6.
    ids.resize(size / sizeof(hal::ObjectID));
    return ids;
}

QString stringProperty(hal::ObjectID object, hal::PropertySelector selector)
{
    hal::String* text = nullptr;
    std::uint32_t size = hal::kPointerValueSize;
    const hal::PropertyAddress address { selector, hal::kScopeGlobal, hal::kElementMain };
    if (hal::getPropertyData(object, address, 0, nullptr, &size, &text) != hal::kNoError || !text)
        return {};
    QString value = QString::fromStdString(text->value());
    // The text is copied into the QString before our reference is released.
    text->release();
    return value;
}

std::optional<RunningApplication> application(hal::ObjectID process)
{
    std::int32_t pid = 0;
    std::uint32_t size = sizeof(pid);
    const hal::PropertyAddress address { hal::kSelectorProcessPID, hal::kScopeGlobal, hal::kElementMain };
    // A process without a positive id is left out of the list.
    if (hal::getPropertyData(process, address, 0, nullptr, &size, &pid) != hal::kNoError
        || size != sizeof(pid) || pid <= 0)
        return std::nullopt;
    // A server that knows no icon for the process leaves it empty.
    return RunningApplication { pid, stringProperty(process, hal::kSelectorProcessBundleID),
        stringProperty(process, hal::kSelectorName), stringProperty(process, hal::kSelectorProcessIconName) };
}

} // namespace

AudioServerApplications::AudioServerApplications(Workspace& workspace)
    : m_workspace(workspace)
    , m_queue("workspace.processes")
{
}

AudioServerApplications::~AudioServerApplications()
{
    stop();
}

bool AudioServerApplications::start()
{
    if (m_listener)
        return true;
    // The block captures this, so it must be removed before the object dies; the destructor does
    // so through stop().
    m_listener = hal::makeListenerBlock([this](std::uint32_t, const hal::PropertyAddress*) { refresh(); });
    const bool listening
        = hal::addPropertyListenerBlock(hal::kSystemObject, kProcessList, m_queue, m_listener)
        == hal::kNoError;
    // Leaves m_listener empty, so a later start() tries again.
    if (!listening)
        m_listener.reset();
    // Listing after the listener is added means a process appearing in between is not missed.
    // Running on the queue keeps this refresh from overlapping a notified one.
    m_queue.sync([this] { refresh(); });
    return listening;
}

void AudioServerApplications::stop()
{
    if (m_listener) {
        hal::removePropertyListenerBlock(hal::kSystemObject, kProcessList, m_queue, m_listener);
        m_listener.reset();
    }
    m_queue.sync([] {}); // a notification already queued finishes before we let go
    // Taken only after the drain: refresh() locks the same mutex, so holding it while waiting
    // could deadlock.
    std::lock_guard lock(m_mutex);
    for (qint64 pid : m_listed)
        m_workspace.unregisterApplication(pid);
    m_listed.clear();
}

void AudioServerApplications::refresh()
{
    std::set<qint64> now;
    std::vector<RunningApplication> apps;
    for (hal::ObjectID process : processObjects()) {
        if (std::optional<RunningApplication> app = application(process)) {
            now.insert(app->processIdentifier);
            apps.push_back(std::move(*app));
        }
    }
    // The server has been queried by now, so the lock covers only the update.
    std::lock_guard lock(m_mutex);
    // With 10 and 20 listed and 20 and 30 found, 10 is removed, 20 registered again with its
    // current names, and 30 added.
    for (qint64 pid : m_listed) {
        if (!now.count(pid))
            m_workspace.unregisterApplication(pid);
    }
    for (const RunningApplication& app : apps)
        m_workspace.registerApplication(app);
    m_listed = std::move(now);
}

} // namespace workspace
