// PipeWire's data thread runs our I/O blocks inside a marked section, so the guard every test program
// links stops a block that allocates or locks there; and at real-time priority where the machine
// allows it, as the daemon's own data thread runs, so that a loaded machine delays neither.
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "platform/realtime/Section.h"
#include "support/PipeWireWorld.h"
#include "support/PrivatePipeWire.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What a block saw of the sections around it, kept without allocating.
struct SectionsSeenInBlock {
    std::atomic<const char*> outermost { nullptr };
    std::atomic<int> blocks { 0 };
    std::atomic<int> policy { -1 };
};

// Whether this machine lets a process raise a thread to real-time priority: as root (which may
// raise its own limit) or under a real-time limit above 0.
bool realtimeAllowed()
{
    rlimit limit {};
    return ::geteuid() == 0 || (::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0);
}

bool isRealtime(int policy)
{
    policy &= ~SCHED_RESET_ON_FORK; // PipeWire's module-rt sets it with the policy
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

// Whether any thread of `pid` runs at real-time priority (/proc/<pid>/task/*/stat, field 41).
bool anyThreadRealtime(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/stat")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Field 41 of the whole line is the 39th after the command.
        if (fields.size() > 38 && isRealtime(fields[38].toInt()))
            return true;
    }
    return false;
}

TEST(PipeWireRealtime, EveryIOBlockRunsInsideTheStreamsMarkedSection)
{
    using olbrix::test::PipeWireWorld;
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    for (const std::string uid : { "sinkA", "micA" }) {
        SCOPED_TRACE(uid);
        const hal::ObjectID device = PipeWireWorld::device(uid);
        ASSERT_NE(device, 0u);
        auto seen = std::make_shared<SectionsSeenInBlock>();
        hal::IOProcID proc = nullptr;
        ASSERT_EQ(hal::createIOProcIDWithBlock(&proc, device, dispatch::Queue("test.realtime"),
                      [seen](const hal::AudioTimeStamp*, const hal::AudioBufferList*,
                          const hal::AudioTimeStamp*, hal::AudioBufferList*, const hal::AudioTimeStamp*) {
                          const realtime::Section* section = realtime::Section::current();
                          while (section && section->outer())
                              section = section->outer();
                          seen->outermost.store(
                              section ? section->name() : "none", std::memory_order_relaxed);
                          seen->policy.store(::sched_getscheduler(0), std::memory_order_relaxed);
                          seen->blocks.fetch_add(1, std::memory_order_release);
                      }),
            hal::kNoError);
        ASSERT_EQ(hal::deviceStart(device, proc), hal::kNoError);
        EXPECT_TRUE(dispatch::pumpMainUntil(
            [&] { return seen->blocks.load(std::memory_order_acquire) >= 2; }, std::chrono::seconds(10)));
        EXPECT_EQ(hal::deviceStop(device, proc), hal::kNoError);
        EXPECT_EQ(hal::destroyIOProcID(device, proc), hal::kNoError);
        const char* outermost = seen->outermost.load();
        EXPECT_STREQ(outermost ? outermost : "no block ran", "stream process");
        if (realtimeAllowed()) {
            EXPECT_TRUE(isRealtime(seen->policy.load()))
                << "the block ran under policy " << seen->policy.load();
        }
    }
}

TEST(PipeWireRealtime, TheTestsDaemonRunsItsGraphAtRealtimePriority)
{
    if (!realtimeAllowed())
        GTEST_SKIP() << "this machine allows no real-time priority";
    const auto pid = olbrix::test::PrivatePipeWire::shared().daemonPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(anyThreadRealtime(pid)) << "no thread of the daemon runs at real-time priority";
}

} // namespace
