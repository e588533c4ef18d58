/*
 * Builds tap descriptions and hands out counted heap copies of them. Each copy raises the live
 * count and its release lowers it, so copies must be freed here rather than with a plain delete.
 */
#include "platform/hal/TapDescription.h"

#include <QUuid>
#include <atomic>

namespace hal {

namespace {
std::atomic<std::int64_t> g_liveCopies { 0 };
}

std::string newUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

TapDescription TapDescription::stereoMixdownOfProcesses(std::vector<ObjectID> processes)
{
    TapDescription description;
    description.processes = std::move(processes);
    description.uuid = newUUIDString();
    return description;
}

TapDescription TapDescription::stereoGlobalTapButExcludeProcesses(std::vector<ObjectID> processes)
{
    // Reuses the mixdown's defaults and fresh UUID; the exclusive flag alone turns the list into
    // the processes left out.
    TapDescription description = stereoMixdownOfProcesses(std::move(processes));
    description.isExclusive = true;
    return description;
}

TapDescription* copyTapDescription(const TapDescription& description)
{
    g_liveCopies.fetch_add(1, std::memory_order_relaxed);
    return new TapDescription(description);
}

void releaseTapDescription(TapDescription* description)
{
    // Null returns before the count is touched, so it stays balanced.
    if (!description)
        return;
    g_liveCopies.fetch_sub(1, std::memory_order_relaxed);
    delete description;
}

std::int64_t liveTapDescriptionCount()
{
    return g_liveCopies.load(std::memory_order_relaxed);
}

} // namespace hal
