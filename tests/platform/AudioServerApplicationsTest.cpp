/*
 * Checks the bridge from an audio server's process list to the workspace against a small in-memory
 * server. The fixture fills the server's table and installs it; a bridge then reads the table
 * through the property calls and registers a listener. Each later spawn or quit changes the table
 * under a mutex and posts the listener blocks to their queues, so tests poll the workspace until
 * the change arrives. Taps, aggregates and IO procs are refused, since following processes needs
 * none of them.
 */
#include "platform/workspace/AudioServerApplications.h"

#include "platform/hal/Hal.h"
#include "platform/workspace/Workspace.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using workspace::AudioServerApplications;
using workspace::RunningApplication;
using workspace::Workspace;

// An audio server with a process table and nothing else: enough to follow processes coming and
// going, and to fail the listener registration on demand.
class ProcessTableServer final : public hal::Server {
public:
    struct Process {
        std::int32_t pid;
        std::string bundleID;
        std::string name;
    };

    // Adds the process, or replaces the one already under this ID. The lock ends before notify(),
    // which takes the same non-recursive mutex and would otherwise deadlock.
    void spawn(hal::ObjectID id, Process process)
    {
        {
            std::lock_guard lock(m_mutex);
            m_processes[id] = std::move(process);
        }
        notify();
    }
    void quit(hal::ObjectID id)
    {
        {
            std::lock_guard lock(m_mutex);
            m_processes.erase(id);
        }
        notify();
    }

    // Makes addPropertyListener fail while the process list stays readable. It has to be set
    // before a bridge starts, because it is only looked at during registration.
    bool refuseListeners = false;

    int listenerCount() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_listeners.size());
    }

    bool hasProperty(hal::ObjectID, const hal::PropertyAddress&) override { return false; }
    hal::OSStatus isPropertySettable(hal::ObjectID, const hal::PropertyAddress&, bool*) override
    {
        return hal::kUnknownPropertyError;
    }

    // Answers for the process list alone. The size is a snapshot: the table can change before the
    // data is fetched, which is why getPropertyData checks the room again.
    hal::OSStatus getPropertyDataSize(hal::ObjectID object, const hal::PropertyAddress& address,
        std::uint32_t, const void*, std::uint32_t* size) override
    {
        std::lock_guard lock(m_mutex);
        if (object != hal::kSystemObject || address.selector != hal::kSelectorProcessObjects)
            return hal::kUnknownPropertyError;
        *size = std::uint32_t(m_processes.size() * sizeof(hal::ObjectID));
        return hal::kNoError;
    }

    // Serves two kinds of object: the system object, for the list of process IDs, and a process's
    // own ID, for its pid, bundle ID or name.
    hal::OSStatus getPropertyData(hal::ObjectID object, const hal::PropertyAddress& address, std::uint32_t,
        const void*, std::uint32_t* size, void* data) override
    {
        std::lock_guard lock(m_mutex);
        if (object == hal::kSystemObject && address.selector == hal::kSelectorProcessObjects) {
            std::uint32_t written = 0;
            for (const auto& [id, process] : m_processes) {
                // Stops at the last ID that fits instead of failing. With processes 10, 11 and 12
                // and room for two IDs, 10 and 11 are written and the size reports two.
                if (written + sizeof(id) > *size)
                    break;
                std::memcpy(static_cast<char*>(data) + written, &id, sizeof(id));
                written += sizeof(id);
            }
            *size = written;
            return hal::kNoError;
        }
        const auto it = m_processes.find(object);
        // Reached also when a process quits between the listing of its ID and the query about it.
        if (it == m_processes.end())
            return hal::kBadObjectError;
        switch (address.selector) {
        case hal::kSelectorProcessPID:
            return write(&it->second.pid, sizeof(std::int32_t), size, data);
        case hal::kSelectorProcessBundleID:
            return writeString(it->second.bundleID, size, data);
        case hal::kSelectorName:
            return writeString(it->second.name, size, data);
        default:
            return hal::kUnknownPropertyError;
        }
    }

    hal::OSStatus setPropertyData(hal::ObjectID, const hal::PropertyAddress&, std::uint32_t, const void*,
        std::uint32_t, const void*) override
    {
        return hal::kUnsupportedOperationError;
    }

    hal::OSStatus addPropertyListener(hal::ObjectID object, const hal::PropertyAddress& address,
        dispatch::Queue queue, hal::PropertyListenerBlock listener) override
    {
        if (refuseListeners)
            return hal::kIllegalOperationError;
        if (object != hal::kSystemObject || address.selector != hal::kSelectorProcessObjects)
            return hal::kUnknownPropertyError;
        std::lock_guard lock(m_mutex);
        m_listeners.push_back({ std::move(queue), std::move(listener) });
        return hal::kNoError;
    }

    hal::OSStatus removePropertyListener(hal::ObjectID, const hal::PropertyAddress&, dispatch::Queue queue,
        hal::PropertyListenerBlock listener) override
    {
        std::lock_guard lock(m_mutex);
        // A listener is matched by both its queue and its block, so removal has to pass the same
        // pair that was registered. Removing one that is not there still succeeds.
        std::erase_if(
            m_listeners, [&](const Listener& l) { return l.queue == queue && l.block == listener; });
        return hal::kNoError;
    }

    hal::OSStatus createProcessTap(const hal::TapDescription&, hal::ObjectID*) override
    {
        return hal::kUnsupportedOperationError;
    }
    hal::OSStatus destroyProcessTap(hal::ObjectID) override { return hal::kUnsupportedOperationError; }
    hal::OSStatus createAggregateDevice(const hal::Dictionary&, hal::ObjectID*) override
    {
        return hal::kUnsupportedOperationError;
    }
    hal::OSStatus destroyAggregateDevice(hal::ObjectID) override { return hal::kUnsupportedOperationError; }
    hal::OSStatus createIOProcIDWithBlock(
        hal::IOProcID*, hal::ObjectID, dispatch::Queue, hal::IOBlock) override
    {
        return hal::kUnsupportedOperationError;
    }
    hal::OSStatus destroyIOProcID(hal::ObjectID, hal::IOProcID) override
    {
        return hal::kUnsupportedOperationError;
    }
    hal::OSStatus deviceStart(hal::ObjectID, hal::IOProcID) override
    {
        return hal::kUnsupportedOperationError;
    }
    hal::OSStatus deviceStop(hal::ObjectID, hal::IOProcID) override
    {
        return hal::kUnsupportedOperationError;
    }

private:
    struct Listener {
        dispatch::Queue queue;
        hal::PropertyListenerBlock block;
    };

    // On entry size holds the room in the caller's buffer, on return the bytes written. If the
    // room is too small, both buffer and size stay as they were.
    static hal::OSStatus write(const void* value, std::uint32_t bytes, std::uint32_t* size, void* data)
    {
        if (*size < bytes)
            return hal::kBadPropertySizeError;
        std::memcpy(data, value, bytes);
        *size = bytes;
        return hal::kNoError;
    }
    // Writes the pointer to a newly created string, not its characters. On success the reference
    // passes to the caller, who has to release it; if the pointer does not fit, it is released
    // here, as nobody else holds it.
    static hal::OSStatus writeString(const std::string& text, std::uint32_t* size, void* data)
    {
        hal::String* string = hal::String::create(text);
        const hal::OSStatus status = write(&string, sizeof(string), size, data);
        if (status != hal::kNoError)
            string->release();
        return status;
    }

    // Copies the listeners under the lock and posts to their queues after letting go of it, so a
    // block that reads the table back through getPropertyData can take the mutex. A listener
    // removed after the copy may still get this one notice.
    void notify()
    {
        std::vector<Listener> listeners;
        {
            std::lock_guard lock(m_mutex);
            listeners = m_listeners;
        }
        // Static because the blocks run later on their queues, when this call may have returned,
        // and they are handed a pointer to it.
        static const hal::PropertyAddress changed { hal::kSelectorProcessObjects };
        for (const Listener& l : listeners)
            l.queue.async([block = l.block] { (*block)(1, &changed); });
    }

    mutable std::mutex m_mutex;
    std::map<hal::ObjectID, Process> m_processes;
    std::vector<Listener> m_listeners;
};

// Polls every millisecond for up to five seconds, since changes reach the workspace through a
// queue and not within spawn() or quit(). Returns as soon as the condition holds.
bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class AudioServerApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both processes are in the table before the server is installed and before a bridge
        // listens, so tests see them through the first listing, not through a notice.
        server->spawn(10, { 501, "org.example.player", "Player" });
        server->spawn(11, { 502, "org.example.radio", "Radio" });
        hal::installServer(server);
    }
    // The installed server is global to the process, so it is taken out again to keep it from
    // reaching the next test.
    void TearDown() override { hal::installServer(nullptr); }

    std::vector<qint64> pids() const
    {
        std::vector<qint64> result;
        for (const RunningApplication& app : ws.runningApplications())
            result.push_back(app.processIdentifier);
        return result;
    }

    std::shared_ptr<ProcessTableServer> server = std::make_shared<ProcessTableServer>();
    Workspace ws;
};

TEST_F(AudioServerApplicationsTest, ListsTheServersProcessesAndFollowsThem)
{
    // Taken before the bridge reads anything. Every bundle ID or name read creates a string that
    // the reader owns, so an equal count at the end shows that all of them were released,
    // including those read for the later changes.
    const std::int64_t stringsBefore = hal::String::liveCount();
    AudioServerApplications bridge(ws);
    ASSERT_TRUE(bridge.start());

    const auto players = ws.runningApplications(QStringLiteral("org.example.player"));
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players.front(), (RunningApplication { 501, "org.example.player", "Player", QString() }));
    EXPECT_EQ(pids(), (std::vector<qint64> { 501, 502 }));

    // From here the table changes while the bridge is listening, so the new list can only come
    // from a notice.
    server->spawn(12, { 503, "org.example.synth", "Synth" });
    EXPECT_TRUE(waitFor([&] { return pids() == std::vector<qint64> { 501, 502, 503 }; }));
    server->quit(10);
    EXPECT_TRUE(waitFor([&] { return pids() == std::vector<qint64> { 502, 503 }; }));
    EXPECT_EQ(hal::String::liveCount(), stringsBefore);
}

TEST_F(AudioServerApplicationsTest, StopTakesItsApplicationsOffAndStopsListening)
{
    // Registered directly in the workspace, not through the server, so the bridge does not own it.
    ws.registerApplication({ 900, "org.example.other", "Other", QString() });
    {
        // The inner scope destroys the bridge without an explicit stop, so the checks after it
        // cover what its destructor cleans up.
        AudioServerApplications bridge(ws);
        bridge.start();
        EXPECT_TRUE(bridge.start()); // idempotent: one listener
        EXPECT_EQ(server->listenerCount(), 1);
    }
    EXPECT_EQ(server->listenerCount(), 0);
    EXPECT_EQ(pids(), std::vector<qint64> { 900 }); // what others registered stays
}

TEST_F(AudioServerApplicationsTest, ProcessesWithoutAProcessIdAreLeftOut)
{
    // Has a bundle ID and a name like the others; only the pid of 0 sets it apart.
    server->spawn(13, { 0, "org.example.ghost", "Ghost" });
    AudioServerApplications bridge(ws);
    bridge.start();
    EXPECT_TRUE(ws.runningApplications(QStringLiteral("org.example.ghost")).empty());
}

TEST_F(AudioServerApplicationsTest, ARefusedListenerStillListsTheProcessesOfNow)
{
    server->refuseListeners = true;
    AudioServerApplications bridge(ws);
    // The result reports the failed registration, yet the two processes from SetUp are listed: the
    // listing does not depend on the listener.
    EXPECT_FALSE(bridge.start());
    EXPECT_EQ(pids(), (std::vector<qint64> { 501, 502 }));
}

TEST(AudioServerApplicationsNoServerTest, WithoutAServerNothingIsListed)
{
    // Outside the fixture, whose SetUp would install a server. Starting then reports failure and
    // leaves the workspace empty.
    hal::installServer(nullptr);
    Workspace ws;
    AudioServerApplications bridge(ws);
    EXPECT_FALSE(bridge.start());
    EXPECT_TRUE(ws.runningApplications().empty());
}

} // namespace
