/*
 * Tells from the cycle counts passed in when an output falls silent and when it plays again. The
 * first update for a destination only sets its baseline; after that an unchanged count adds to its
 * quiet refreshes and a changed one clears them. The total survives forget and goes back to 0 only
 * in reset.
 */
#include "app/chain/SilentOutputs.h"

namespace olbrix {

SilentOutputs::Change SilentOutputs::update(const QString& destinationID, std::uint64_t heardCycles)
{
    const auto [it, added] = m_watches.try_emplace(destinationID, Watch { heardCycles, 0, false });
    Watch& watch = it->second;
    if (added)
        return Change::none;
    // A restarted engine counts from 0 again: any change is a cycle heard.
    if (heardCycles != watch.heard) {
        watch.heard = heardCycles;
        watch.quiet = 0;
        if (!watch.silent)
            return Change::none;
        watch.silent = false;
        return Change::playsAgain;
    }
    // After the baseline, seven unchanged refreshes give none and the eighth fellSilent; once
    // silent, it is not reported again until a cycle is heard.
    if (watch.silent || ++watch.quiet < kQuietRefreshes)
        return Change::none;
    watch.silent = true;
    ++m_count;
    return Change::fellSilent;
}

bool SilentOutputs::forget(const QString& destinationID)
{
    const auto it = m_watches.find(destinationID);
    if (it == m_watches.end())
        return false;
    const bool silent = it->second.silent;
    m_watches.erase(it);
    return silent;
}

void SilentOutputs::reset()
{
    m_watches.clear();
    m_count = 0;
}

bool SilentOutputs::isSilent(const QString& destinationID) const
{
    const auto it = m_watches.find(destinationID);
    return it != m_watches.end() && it->second.silent;
}

} // namespace olbrix
