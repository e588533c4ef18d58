/*
 * Carries a plug-in's scheduled work from the audio thread to a worker thread and its answers
 * back. schedule pushes a request and posts a semaphore, loop wakes and calls the plug-in's work,
 * respond pushes the answer, and deliverResponses hands it over on a later cycle. Outside
 * rendering, schedule skips the ring and calls work directly.
 */
#include "platform/au/lv2/Lv2Worker.h"

#include "platform/au/lv2/Lv2HostFeatures.h"

#include <cerrno>

namespace au::lv2 {

namespace {

// Responses a delivery hands over at most: a plug-in answering each response with new work that
// responds at once (inline, off the render thread) cannot keep a delivery going for ever.
constexpr int kMostResponsesPerDelivery = 1024;

} // namespace

Worker::Worker()
    : m_requests(kRingBytes)
    , m_responses(kRingBytes)
    , m_request(kRingBytes)
    , m_response(kRingBytes)
{
    sem_init(&m_wake, 0, 0);
    m_schedule = { this, schedule };
    m_feature = { LV2_WORKER__schedule, &m_schedule };
}

Worker::~Worker()
{
    stop();
    sem_destroy(&m_wake);
}

void Worker::start(LV2_Handle instance, const LV2_Worker_Interface* interface)
{
    // Both fields are set before the thread exists, because loop reads them without a lock.
    m_instance = instance;
    m_interface = interface && interface->work ? interface : nullptr;
    if (m_interface && !m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
}

void Worker::stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the post, so the woken thread sees the flag and returns instead of taking more
    // requests.
    m_stopping.store(true, std::memory_order_release);
    sem_post(&m_wake);
    m_thread.join();
}

LV2_Worker_Status Worker::schedule(LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*>(handle);
    if (!worker->m_interface)
        return LV2_WORKER_ERR_UNKNOWN;
    if (!HostFeatures::isRendering()) {
        worker->runInline(size, data);
        return LV2_WORKER_SUCCESS;
    }
    if (!worker->m_requests.push(data, size))
        return LV2_WORKER_ERR_NO_SPACE;
    sem_post(&worker->m_wake);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Worker::respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data)
{
    // Only ever inside work(), under m_work: one producer at a time.
    auto* worker = static_cast<Worker*>(handle);
    return worker->m_responses.push(data, size) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

void Worker::runInline(std::uint32_t size, const void* data)
{
    // The mutex is recursive because the calling thread may already hold it, through exclude() or
    // from inside a work() call that schedules more.
    const std::lock_guard lock(m_work);
    m_interface->work(m_instance, respond, this, size, data);
}

void Worker::loop()
{
    for (;;) {
        if (sem_wait(&m_wake) != 0 && errno == EINTR)
            continue;
        if (m_stopping.load(std::memory_order_acquire))
            return;
        // One wake-up drains the ring, so later posts may find it empty, which is harmless. An
        // empty message still counts as one and reaches work with null data.
        while (const auto size = m_requests.pop(m_request.data(), std::uint32_t(m_request.size()))) {
            const std::lock_guard lock(m_work);
            m_interface->work(m_instance, respond, this, *size, *size ? m_request.data() : nullptr);
        }
    }
}

void Worker::deliverResponses() noexcept
{
    if (!m_interface || !m_interface->work_response)
        return;
    for (int i = 0; i < kMostResponsesPerDelivery; ++i) {
        const auto size = m_responses.pop(m_response.data(), std::uint32_t(m_response.size()));
        if (!size)
            return;
        m_interface->work_response(m_instance, *size, *size ? m_response.data() : nullptr);
    }
}

void Worker::endRun() noexcept
{
    if (m_interface && m_interface->end_run)
        m_interface->end_run(m_instance);
}

} // namespace au::lv2
