// The worker of one instance against a stand-in plug-in whose work the test holds and releases.
#include "platform/au/lv2/Lv2HostFeatures.h"
#include "platform/au/lv2/Lv2Worker.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace au::test::workerring {
namespace {

using lv2::Worker;

// Answers every request with its first byte, once the test lets its work through.
struct StandIn {
    // Written by the test's thread while work() polls it on the worker's thread, so it has to be
    // atomic. The default false lets work pass straight through.
    std::atomic<bool> held { false };
    std::atomic<int> worked { 0 };
    std::atomic<bool> workedHere { false };
    // Taken when the object is built, so it names the test's own thread. work() compares against
    // it to tell a call made inside schedule() from one made by the worker.
    std::thread::id here = std::this_thread::get_id();
    std::vector<std::vector<std::uint8_t>> responses;
    int endRuns = 0;

    static LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
        LV2_Worker_Respond_Handle respondHandle, std::uint32_t size, const void* data)
    {
        auto* self = static_cast<StandIn*>(handle);
        while (self->held.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (std::this_thread::get_id() == self->here)
            self->workedHere = true;
        ++self->worked;
        // One byte at most goes back, enough to match a response to its request; an empty request
        // gets an empty response.
        return respond(respondHandle, size > 0 ? 1 : 0, data);
    }
    static LV2_Worker_Status workResponse(LV2_Handle handle, std::uint32_t size, const void* body)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(body);
        static_cast<StandIn*>(handle)->responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status endRun(LV2_Handle handle)
    {
        ++static_cast<StandIn*>(handle)->endRuns;
        return LV2_WORKER_SUCCESS;
    }
    static constexpr LV2_Worker_Interface kInterface { work, workResponse, endRun };
};

// Goes through the feature's data and function pointer, the way a plug-in asks for work, and hands
// back the host's status.
LV2_Worker_Status schedule(const Worker& worker, const std::vector<std::uint8_t>& message)
{
    const auto* feature = static_cast<const LV2_Worker_Schedule*>(worker.feature()->data);
    return feature->schedule_work(feature->handle, std::uint32_t(message.size()), message.data());
}

// As the render thread is while a plug-in runs.
struct Rendering {
    // The flag decides whether schedule() queues the work or runs it in place. Clearing it on
    // scope exit keeps it from leaking into the next test.
    Rendering() { lv2::HostFeatures::setRendering(true); }
    ~Rendering() { lv2::HostFeatures::setRendering(false); }
};

TEST(Lv2WorkerRing, RequestsThatDoNotFitAreRefusedAndTheRestAreAnsweredInOrderAtTheNextDelivery)
{
    StandIn plugin;
    Worker worker;
    worker.start(&plugin, &StandIn::kInterface);
    ASSERT_TRUE(worker.isRunning());
    plugin.held = true;

    int accepted = 0;
    LV2_Worker_Status status = LV2_WORKER_SUCCESS;
    {
        const Rendering rendering;
        // The payload alone equals the ring's size, so nothing is left for the bytes stored beside
        // it.
        EXPECT_EQ(schedule(worker, std::vector<std::uint8_t>(Worker::kRingBytes, 1)), LV2_WORKER_ERR_NO_SPACE)
            << "larger than the ring";
        // The worker takes the first off the ring and waits in it; the rest fill the ring.
        for (int i = 0; i < 200 && status == LV2_WORKER_SUCCESS; ++i) {
            // With at most 200 requests the fill byte never wraps, so each response identifies its
            // request.
            status = schedule(worker, std::vector<std::uint8_t>(1000, std::uint8_t(i)));
            accepted += status == LV2_WORKER_SUCCESS ? 1 : 0;
        }
    }
    EXPECT_EQ(status, LV2_WORKER_ERR_NO_SPACE);
    EXPECT_GE(accepted, int(Worker::kRingBytes / 1004));
    // Each request costs 1004 bytes, its 1000 plus 4 more. The extra one allowed is the request
    // the worker may already have taken off the ring.
    EXPECT_LE(accepted, int(Worker::kRingBytes / 1004) + 1);

    plugin.held = false;
    // Gives up after about two seconds, so a stuck worker fails the test and does not hang it.
    for (int i = 0; i < 2000 && plugin.worked < accepted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(plugin.worked, accepted);
    EXPECT_FALSE(plugin.workedHere);
    EXPECT_TRUE(plugin.responses.empty()) << "responses wait for a cycle";
    worker.deliverResponses();
    worker.endRun();
    ASSERT_EQ(int(plugin.responses.size()), accepted);
    for (int i = 0; i < accepted; ++i)
        EXPECT_EQ(plugin.responses[std::size_t(i)], std::vector<std::uint8_t> { std::uint8_t(i) });
    EXPECT_EQ(plugin.endRuns, 1);
}

TEST(Lv2WorkerRing, WorkScheduledWhereNothingRendersRunsAtOnceOnTheCallingThread)
{
    StandIn plugin;
    Worker worker;
    worker.start(&plugin, &StandIn::kInterface);
    // No Rendering object exists here, so the work is done before schedule() returns and the count
    // needs no wait.
    EXPECT_EQ(schedule(worker, { 7, 8, 9 }), LV2_WORKER_SUCCESS);
    EXPECT_EQ(plugin.worked, 1);
    EXPECT_TRUE(plugin.workedHere);
    worker.deliverResponses();
    // Only the 7 of { 7, 8, 9 } comes back.
    const std::vector<std::vector<std::uint8_t>> expected { { 7 } };
    EXPECT_EQ(plugin.responses, expected);
}

TEST(Lv2WorkerRing, APluginWithoutTheWorkerInterfaceGetsNoThreadAndItsRequestsAreRefused)
{
    Worker worker;
    worker.start(nullptr, nullptr);
    EXPECT_FALSE(worker.isRunning());
    const Rendering rendering;
    EXPECT_EQ(schedule(worker, { 1 }), LV2_WORKER_ERR_UNKNOWN);
    // Delivery and end of run must also cope with a worker that was started without a plug-in.
    worker.deliverResponses();
    worker.endRun();
}

} // namespace
} // namespace au::test::workerring
