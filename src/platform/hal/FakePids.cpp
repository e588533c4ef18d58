/*
 * Hands out consecutive numbers, skipping one reserved value: from 100 with 101 reserved, it gives
 * 100, then 102.
 */
#include "platform/hal/FakePids.h"

#include <unistd.h>

namespace hal {

FakePids::FakePids(std::int32_t first)
    : FakePids(first, std::int32_t(::getpid()))
{
}

FakePids::FakePids(std::int32_t first, std::int32_t own)
    : m_next(first)
    , m_own(own)
{
}

std::int32_t FakePids::next()
{
    // Tested on every call, since the count may start at the reserved value or reach it later.
    if (m_next == m_own)
        ++m_next;
    return m_next++;
}

} // namespace hal
