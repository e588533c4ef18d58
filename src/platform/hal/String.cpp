/*
 * Counts references per string and live strings per process, each object starting with one
 * reference that belongs to its creator.
 */
#include "platform/hal/String.h"

namespace hal {

namespace {
std::atomic<std::int64_t> g_live { 0 };
}

String::String(std::string text)
    : m_text(std::move(text))
{
    g_live.fetch_add(1, std::memory_order_relaxed);
}

String::~String()
{
    g_live.fetch_sub(1, std::memory_order_relaxed);
}

String* String::create(std::string text)
{
    return new String(std::move(text));
}

String* String::retain()
{
    m_references.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void String::release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::int64_t String::liveCount()
{
    return g_live.load(std::memory_order_relaxed);
}

} // namespace hal
