/*
 * Keeps the first reason given for each library path in one process-wide, mutex-guarded map; a
 * repeated path changes neither its reason nor the generation, so lists built from it stay
 * current.
 */
#include "platform/au/lv2/Lv2LibraryFailures.h"

namespace au::lv2 {

LibraryFailures& LibraryFailures::shared()
{
    static LibraryFailures failures;
    return failures;
}

void LibraryFailures::remember(const std::string& libraryPath, const std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    if (m_reasons.try_emplace(libraryPath, reason).second)
        ++m_generation;
}

std::optional<std::string> LibraryFailures::reason(const std::string& libraryPath) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_reasons.find(libraryPath);
    if (found == m_reasons.end())
        return std::nullopt;
    return found->second;
}

} // namespace au::lv2
