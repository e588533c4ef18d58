/*
 * Polls the fault bits that rendering leaves in each watched unit and turns bits not seen before
 * into error lines. Adding a unit starts a one-shot timer, which checks and then rearms itself
 * while entries remain; once the list is empty it stops until the next unit is added. One mutex
 * guards the list and the timer flag.
 */
#include "platform/au/lv2/Lv2FaultWatch.h"

#include "platform/au/lv2/Lv2SampleGuard.h"
#include "platform/au/lv2/Lv2Unit.h"

namespace au::lv2 {

namespace {

struct KindText {
    std::uint32_t fault;
    const char* text;
};

constexpr KindText kKinds[] = {
    { kFaultNonFinite, " produced samples that are not numbers; its blocks were silenced" },
    { kFaultRunaway, " produced samples beyond +60 dBFS; its blocks were silenced" },
    { kFaultDenormal, " produced subnormal samples; they were flushed to zero" },
};

} // namespace

FaultWatch& FaultWatch::shared()
{
    // Never destroyed: units may be released during static destruction.
    static auto* watch = new FaultWatch;
    return *watch;
}

FaultWatch::FaultWatch()
    : m_queue("au.lv2.fault-watch")
{
}

void FaultWatch::watch(const std::shared_ptr<Unit>& unit, std::string name, oslog::Logger logger)
{
    std::lock_guard lock(m_mutex);
    m_watched.push_back({ unit, std::move(name), std::move(logger), 0 });
    scheduleLocked();
}

void FaultWatch::scheduleLocked()
{
    if (m_scheduled || m_watched.empty())
        return;
    m_scheduled = true;
    m_queue.asyncAfter(kInterval, [this] {
        {
            // Cleared before the check, so a unit added meanwhile can arm the timer itself; the
            // call below then finds it armed and does nothing.
            std::lock_guard lock(m_mutex);
            m_scheduled = false;
        }
        checkNow();
        std::lock_guard lock(m_mutex);
        scheduleLocked();
    });
}

void FaultWatch::checkNow()
{
    std::vector<std::pair<oslog::Logger, std::string>> lines;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_watched, [](const Watched& w) { return w.unit.expired(); });
        for (auto& watched : m_watched) {
            const auto unit = watched.unit.lock();
            if (!unit)
                continue;
            // With faults() at 3 and reported at 1, fresh is 2: only the new bit is logged.
            const std::uint32_t fresh = unit->faults() & ~watched.reported;
            for (const auto& kind : kKinds) {
                if ((fresh & kind.fault) != 0)
                    lines.emplace_back(watched.logger, watched.name + kind.text + " (reported once)");
            }
            watched.reported |= fresh;
        }
    }
    // Logged after the mutex is released, so a slow logger does not hold up watch().
    for (const auto& [logger, line] : lines)
        logger.error(line);
}

} // namespace au::lv2
