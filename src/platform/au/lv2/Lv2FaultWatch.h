#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/oslog/Logger.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace au::lv2 {

class Unit;

// Reports, once per unit and kind, what the sample guard kept from the speakers: the render thread
// only sets bits in its unit, and this watch reads them on a queue of its own every half second
// while any LV2 unit lives (on the dispatch clock: virtual time in tests), and logs an error line
// to the unit's logger. Any thread.
class FaultWatch {
public:
    static constexpr std::chrono::milliseconds kInterval { 500 };

    static FaultWatch& shared();

    // Watches `unit` until it is released.
    void watch(const std::shared_ptr<Unit>& unit, std::string name, oslog::Logger logger);
    // Reports what the watched units met since the last look; what the timer does. Tests call it.
    void checkNow();

private:
    struct Watched {
        std::weak_ptr<Unit> unit;
        std::string name;
        oslog::Logger logger;
        std::uint32_t reported = 0;
    };

    FaultWatch();
    void scheduleLocked();

    std::mutex m_mutex;
    std::vector<Watched> m_watched;
    bool m_scheduled = false;
    dispatch::Queue m_queue;
};

} // namespace au::lv2
