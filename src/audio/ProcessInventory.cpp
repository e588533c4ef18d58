/*
 * Keeps a list of the audio server's process objects current and hands changed lists to the main
 * thread. activate() installs a listener on the process list and queues a first
 * Reloader::reload(); from then on list and flag changes queue further reloads. A reload diffs the
 * object ids, listens on new ones, reads the details and, if the result differs from the last one,
 * posts it to publish(). The listener block doubles as the on/off state: once invalidate() has
 * taken it out, later reloads return at once. Watched ids and the last snapshot belong to the
 * listener queue, `owner` and m_processes to the main thread.
 */
#include "audio/ProcessInventory.h"

#include "audio/CoreAudioProperty.h"
#include "core/AppIdentity.h"
#include "core/ListenerReconciliation.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/Logger.h"

#include <QStringList>
#include <mutex>
#include <set>

namespace olbrix {

namespace {

hal::PropertyAddress systemAddress(hal::PropertySelector selector)
{
    return { selector, hal::kScopeGlobal, hal::kElementMain };
}

// A failed read gives an empty list, so no CoreAudioError leaves the queue block that asked.
std::vector<hal::ObjectID> processObjects()
{
    try {
        return AudioObject::system().readArray<hal::ObjectID>(
            hal::kSelectorProcessObjects, hal::kScopeGlobal);
    } catch (const CoreAudioError&) {
        return {};
    }
}

// The -1 is the value the read starts from; reload() skips negative pids as well as failed reads.
std::optional<std::int32_t> pidOf(hal::ObjectID process)
{
    return AudioObject(process).tryRead<std::int32_t>(hal::kSelectorProcessPID, hal::kScopeGlobal, -1);
}

// The bundle identifier; nothing when the read fails, gives no string or an empty one.
std::optional<QString> bundleIDOf(hal::ObjectID process)
{
    auto bundle = AudioObject(process).tryReadString(hal::kSelectorProcessBundleID, hal::kScopeGlobal);
    if (bundle && bundle->isEmpty())
        return std::nullopt;
    return bundle;
}

// A nonzero value counts as set; a flag that cannot be read counts as not running.
bool flagOf(hal::ObjectID process, hal::PropertySelector selector)
{
    return AudioObject(process).tryRead<std::uint32_t>(selector, hal::kScopeGlobal, 0).value_or(0) != 0;
}

} // namespace

// What the listener queue works with. Listener callbacks hold it weakly; `owner` is read and cleared
// only on the main thread.
struct ProcessInventory::Reloader : std::enable_shared_from_this<Reloader> {
    ProcessInventory* owner = nullptr;
    oslog::Logger logger { kApplicationPrefix, "inventory" };
    // The owner's m_listenerQueue, assigned in its constructor. Listeners on process objects are
    // added and removed with this queue, so it must not change while any are registered.
    dispatch::Queue queue;

    // Set on the main thread in activate(), cleared inside the listener queue's synchronous step of
    // invalidate(); the mutex keeps a reload that starts meanwhile from reading it half-cleared.
    mutable std::mutex listenerMutex;
    hal::PropertyListenerBlock listenerBlock;

    // Listener queue only.
    std::set<hal::ObjectID> watchedProcessObjects;
    QList<AudioProcessInfo> lastSnapshot;

    hal::PropertyListenerBlock listener() const
    {
        std::lock_guard guard(listenerMutex);
        return listenerBlock;
    }

    // Listener queue.
    void reload()
    {
        // A copy keeps the block alive for the whole reload without holding the mutex across
        // server calls. An empty block means the inventory is not active.
        const auto block = listener();
        if (!block)
            return;
        const auto ids = processObjects();
        const std::set<hal::ObjectID> current(ids.begin(), ids.end());
        const auto change = ListenerReconciliation::between(watchedProcessObjects, current);
        // Listeners go on before the flags are read below, so a flag that flips in between
        // triggers another reload instead of being missed.
        for (const auto id : change.toAdd) {
            hal::addPropertyListenerBlock(
                id, systemAddress(hal::kSelectorProcessIsRunningOutput), queue, block);
            hal::addPropertyListenerBlock(
                id, systemAddress(hal::kSelectorProcessIsRunningInput), queue, block);
        }
        logChurn(change);
        watchedProcessObjects = current;

        QList<AudioProcessInfo> processes;
        for (const auto id : ids) {
            const auto pid = pidOf(id);
            // An object without a usable pid stays watched but is left out of the published list.
            if (!pid || *pid < 0)
                continue;
            processes.append(
                AudioProcessInfo { id, *pid, bundleIDOf(id), flagOf(id, hal::kSelectorProcessIsRunningOutput),
                    flagOf(id, hal::kSelectorProcessIsRunningInput) });
        }
        if (processes == lastSnapshot)
            return;
        lastSnapshot = processes;
        // `owner` is tested on the main thread, where the destructor clears it, so a list still in
        // flight at destruction is dropped.
        dispatch::Queue::main().async([weak = weak_from_this(), processes = std::move(processes)] {
            if (const auto self = weak.lock(); self && self->owner)
                self->owner->publish(processes);
        });
    }

    void logChurn(const ListenerReconciliation& change) const
    {
        QStringList lines;
        for (const auto id : change.toAdd) {
            const auto pid = pidOf(id).value_or(-1);
            const auto bundle = bundleIDOf(id).value_or(QStringLiteral("?"));
            lines << QStringLiteral("+%1(pid %2 %3)").arg(id).arg(pid).arg(bundle);
        }
        for (const auto id : change.toForget)
            lines << QStringLiteral("-%1").arg(id);
        if (!lines.isEmpty())
            logger.info(QStringLiteral("process churn: %1").arg(lines.join(u' ')).toStdString());
    }

    // Listener queue (invalidate's synchronous step).
    void forgetWatchedObjects()
    {
        hal::PropertyListenerBlock block;
        {
            // The swap empties the member under the lock, which stops later reloads; the removals
            // then run on the local block with the lock released.
            std::lock_guard guard(listenerMutex);
            block.swap(listenerBlock);
        }
        for (const auto id : processObjects()) {
            // Only objects both watched and still listed are touched; ids that have left the
            // server's list are skipped.
            if (!watchedProcessObjects.contains(id))
                continue;
            hal::removePropertyListenerBlock(
                id, systemAddress(hal::kSelectorProcessIsRunningOutput), queue, block);
            hal::removePropertyListenerBlock(
                id, systemAddress(hal::kSelectorProcessIsRunningInput), queue, block);
        }
        watchedProcessObjects.clear();
    }
};

ProcessInventory::ProcessInventory(QObject* parent)
    : QObject(parent)
    , m_listenerQueue(std::string(kApplicationPrefix) + ".process-inventory")
    , m_reloader(std::make_shared<Reloader>())
{
    m_reloader->owner = this;
    m_reloader->queue = m_listenerQueue;
}

ProcessInventory::~ProcessInventory()
{
    // Invalidate first: it waits for a running reload, and clearing `owner` then disarms whatever
    // that reload already posted to the main queue.
    invalidate();
    m_reloader->owner = nullptr;
}

void ProcessInventory::activate()
{
    // An installed block means already active, so a second call registers nothing twice.
    if (m_reloader->listener())
        return;
    std::weak_ptr<Reloader> weak = m_reloader;
    auto block = hal::makeListenerBlock([weak](std::uint32_t, const hal::PropertyAddress*) {
        if (const auto reloader = weak.lock())
            reloader->reload();
    });
    {
        std::lock_guard guard(m_reloader->listenerMutex);
        // Stored before the registration, because a reload that finds no block returns without
        // reading anything.
        m_reloader->listenerBlock = block;
    }
    hal::addPropertyListenerBlock(
        hal::kSystemObject, systemAddress(hal::kSelectorProcessObjects), m_listenerQueue, block);
    // The listener reports only changes, so the initial list needs a reload of its own.
    m_listenerQueue.async([weak] {
        if (const auto reloader = weak.lock())
            reloader->reload();
    });
}

void ProcessInventory::invalidate()
{
    const auto block = m_reloader->listener();
    if (!block)
        return;
    // The list listener goes before the queue is drained. A reload queued behind the synchronous
    // step finds the block gone and does nothing.
    hal::removePropertyListenerBlock(
        hal::kSystemObject, systemAddress(hal::kSelectorProcessObjects), m_listenerQueue, block);
    const auto reloader = m_reloader;
    m_listenerQueue.sync([reloader] { reloader->forgetWatchedObjects(); });
}

void ProcessInventory::publish(const QList<AudioProcessInfo>& processes)
{
    // The signal is sent only for a changed list, and before onUpdate, which runs on every
    // publication.
    if (m_processes != processes) {
        m_processes = processes;
        emit processesChanged();
    }
    if (onUpdate)
        onUpdate();
}

} // namespace olbrix
