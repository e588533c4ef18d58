#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

namespace olbrix {

// When a growing count (cycles not filled, frames read short) goes to the log: at its first
// growth, then at most once per interval, each line with the count then. A burst is one line and
// a loaded machine does not flood the log, yet no growth stays untold: the next line carries it.
class CountLogPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval { 10 };

    // Whether `count`, read at `now`, goes to the log.
    bool shouldLog(quint64 count, Clock::time_point now);
    // A new run counts from 0.
    void reset();

private:
    quint64 m_logged = 0;
    std::optional<Clock::time_point> m_at;
};

} // namespace olbrix
