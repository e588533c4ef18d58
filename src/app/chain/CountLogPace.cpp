/*
 * Passes a count only when it exceeds the last one logged and the interval has passed.
 */
#include "app/chain/CountLogPace.h"

namespace olbrix {

bool CountLogPace::shouldLog(quint64 count, Clock::time_point now)
{
    // A refused count changes nothing, so the wait still runs from the last logged line.
    if (count <= m_logged || (m_at && now - *m_at < kInterval))
        return false;
    m_logged = count;
    m_at = now;
    return true;
}

void CountLogPace::reset()
{
    m_logged = 0;
    m_at.reset();
}

} // namespace olbrix
