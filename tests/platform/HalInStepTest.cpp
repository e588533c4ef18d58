// Aggregates in step with a clock device run within its cycles: from the first cycle after they
// start to the last before they stop, whatever else starts, stops or goes meanwhile.

#include "platform/hal/EmulatedServer.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

using olbrix::test::EmulatedWorld;

namespace {

// An I/O procedure that keeps the host time of every cycle it ran.
class CycleLog {
public:
    // The block captures this, so the log must stay at one address while the procedure exists.
    // Reserving up front keeps the first 4096 appends from reallocating inside a cycle.
    explicit CycleLog(hal::ObjectID device)
        : m_device(device)
    {
        m_times.reserve(4096);
        EXPECT_EQ(hal::createIOProcIDWithBlock(&m_proc, m_device, dispatch::Queue("test.instep"),
                      [this](const hal::AudioTimeStamp* now, auto, auto, auto, auto) {
                          const std::lock_guard lock(m_mutex);
                          m_times.push_back(now->mHostTime);
                      }),
            hal::kNoError);
    }
    ~CycleLog() { destroy(); }
    // A copy would hold the same procedure ID and destroy it a second time, while the block went
    // on writing to the first object.
    CycleLog(const CycleLog&) = delete;
    CycleLog& operator=(const CycleLog&) = delete;

    void start() { EXPECT_EQ(hal::deviceStart(m_device, m_proc), hal::kNoError); }
    void stop() { EXPECT_EQ(hal::deviceStop(m_device, m_proc), hal::kNoError); }
    // Clearing the ID makes a second call do nothing. The stop's status is ignored because the
    // procedure may already be stopped, as it is when the test resets the first log.
    void destroy()
    {
        if (!m_proc)
            return;
        hal::deviceStop(m_device, m_proc);
        hal::destroyIOProcID(m_device, m_proc);
        m_proc = nullptr;
    }
    std::vector<std::uint64_t> times() const
    {
        const std::lock_guard lock(m_mutex);
        return m_times;
    }
    std::size_t count() const { return times().size(); }

private:
    hal::ObjectID m_device;
    hal::IOProcID m_proc = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::uint64_t> m_times;
};

// The tap has to exist first, because the aggregate's description names it by its UUID.
hal::ObjectID tapAggregate(hal::ObjectID process, const char* uid)
{
    hal::TapDescription tap = hal::TapDescription::stereoMixdownOfProcesses({ process });
    hal::ObjectID tapID = 0;
    EXPECT_EQ(hal::createProcessTap(tap, &tapID), hal::kNoError);
    const hal::Dictionary description { { "name", uid }, { "uid", uid }, { "private", true },
        { "taps", hal::PropertyArray { hal::Dictionary { { "drift", true }, { "uid", tap.uuid } } } } };
    hal::ObjectID id = 0;
    EXPECT_EQ(hal::createAggregateDevice(description, &id), hal::kNoError);
    return id;
}

// The clock device's cycles from index `from` up to (not including) `to`.
std::vector<std::uint64_t> cycles(const std::vector<std::uint64_t>& clock, std::size_t from, std::size_t to)
{
    return { clock.begin() + long(from), clock.begin() + long(std::min(to, clock.size())) };
}

} // namespace

TEST(HalInStep, TapAggregatesRunInExactlyTheClockDevicesCyclesBetweenTheirStartAndStop)
{
    EmulatedWorld world;
    // The speakers' log is the reference the aggregates are compared with, so it starts before
    // them and runs to the end.
    CycleLog speakers(world.speakers);
    speakers.start();
    const hal::ObjectID first = tapAggregate(world.player, "agg.first");
    const hal::ObjectID second = tapAggregate(world.player, "agg.second");
    auto a = std::make_unique<CycleLog>(first);
    CycleLog b(second);
    world.advance(0.2);

    // The count so far is also the index of the next cycle: after 37 cycles, numbered 0 to 36, an
    // aggregate started now should first run in cycle 37. This needs no cycle to run between the
    // count and the start, hence both sit between two advances.
    const std::size_t aStarts = speakers.count();
    a->start();
    world.advance(0.2);
    const std::size_t bStarts = speakers.count();
    b.start();
    world.advance(0.2);
    const std::size_t aStops = speakers.count();
    a->stop();
    world.advance(0.2);
    // Gone with its procedure while the other runs on.
    const auto aTimes = a->times();
    // The times were copied out just before, since this destroys the log. The procedure goes
    // before its aggregate does.
    a.reset();
    EXPECT_EQ(hal::destroyAggregateDevice(first), hal::kNoError);
    world.advance(0.2);
    const std::size_t bStops = speakers.count();
    b.stop();
    world.advance(0.2);
    const std::size_t bRestarts = speakers.count();
    b.start();
    world.advance(0.2);
    const auto clock = speakers.times();

    // More than ten clock cycles must fall in the pause, or the check that the second aggregate
    // skipped them would prove little.
    ASSERT_GT(bRestarts, bStops + 10);
    EXPECT_EQ(aTimes, cycles(clock, aStarts, aStops));
    // Two runs joined without the pause between them.
    auto bExpected = cycles(clock, bStarts, bStops);
    const auto again = cycles(clock, bRestarts, clock.size());
    bExpected.insert(bExpected.end(), again.begin(), again.end());
    EXPECT_EQ(b.times(), bExpected);
    EXPECT_EQ(world.server().cycleCount(second), bExpected.size());
}
