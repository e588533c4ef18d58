#pragma once

#include "platform/au/lv2/Lv2MessageRing.h"

#include <atomic>
#include <cstdint>
#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace au::lv2 {

// The worker extension for one instance: what the plug-in schedules from run() is handed to a
// thread of its own (never the audio thread) through a bounded lock-free ring, and the worker's
// responses come back through another, delivered at the start of a later cycle; the plug-in's
// end_run follows every run. Scheduled where no block is rendering (a state restore, activation),
// the work runs at once on the calling thread, and its responses wait for the next delivery.
//
// Threads: made, started, stopped and destroyed off the render thread; `deliverResponses` and
// `endRun` are for the render thread (or the control side while it holds the plug-in) and never
// allocate, lock or wait.
class Worker {
public:
    // The bytes each ring holds: a message larger than a ring can take is refused with
    // LV2_WORKER_ERR_NO_SPACE.
    static constexpr std::uint32_t kRingBytes = 64 * 1024;

    Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    // The worker:schedule feature, for instantiate and state restore. Valid while the worker lives.
    const LV2_Feature* feature() const { return &m_feature; }

    // After instantiation. A plug-in without the worker interface gets no thread: what it
    // schedules is refused.
    void start(LV2_Handle instance, const LV2_Worker_Interface* interface);
    // Ends the thread; scheduled work not yet run is dropped. Idempotent.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // Render thread: every response waiting, to the plug-in's work_response, in order.
    void deliverResponses() noexcept;
    // Render thread, after each run.
    void endRun() noexcept;

    // Control side: while the returned lock lives, no work runs (the plug-in is in a call that
    // must run alone: restore, activation). Work the plug-in schedules meanwhile runs inline.
    std::unique_lock<std::recursive_mutex> exclude() { return std::unique_lock(m_work); }

private:
    static LV2_Worker_Status schedule(
        LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
    void runInline(std::uint32_t size, const void* data);
    void loop();

    LV2_Worker_Schedule m_schedule {};
    LV2_Feature m_feature {};
    LV2_Handle m_instance = nullptr;
    const LV2_Worker_Interface* m_interface = nullptr;
    MessageRing m_requests;
    MessageRing m_responses;
    // The worker thread's copy of a request, and the render thread's of a response.
    std::vector<std::uint8_t> m_request;
    std::vector<std::uint8_t> m_response;
    // Held around every work() call: the plug-in's worker runs one call at a time.
    std::recursive_mutex m_work;
    sem_t m_wake {};
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace au::lv2
