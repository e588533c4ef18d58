/*
 * Stateless rules that weigh what the user chose against what the audio server lists at this
 * moment. The output rules take the chosen uids and the set of present ones, and leave the
 * question of whether a destination plays anywhere to `MixHealth::goesNowhere`. The process rule
 * picks an id to follow, and the caller keeps the set of ids already taken.
 */
#include "app/chain/MixPresence.h"

#include "app/chain/MixHealth.h"

#include <algorithm>

namespace olbrix::MixPresence {

QStringList playableOutputs(const QStringList& chosen, const QSet<QString>& presentUIDs)
{
    QStringList playable;
    for (const QString& uid : chosen) {
        if (presentUIDs.contains(uid) && !playable.contains(uid))
            playable.append(uid);
    }
    return playable;
}

bool hasLostOutputs(const QStringList& chosen, const QSet<QString>& presentUIDs)
{
    return !chosen.isEmpty() && MixHealth::goesNowhere(chosen, presentUIDs);
}

bool mayTake(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentUIDs)
{
    // Separates a source with no existing destination, which may be taken, from one whose existing
    // destinations all go nowhere, which may not.
    bool feedsAny = false;
    for (const MixDestination& destination : destinations) {
        if (!channel.destinationIDs.contains(destination.id))
            continue;
        feedsAny = true;
        if (!MixHealth::goesNowhere(destination.outputUIDs, presentUIDs))
            return true;
    }
    return !feedsAny;
}

std::optional<std::uint32_t> followedProcess(std::uint32_t current, const QString& identity,
    const QList<AudioProcessInfo>& processes, const QSet<std::uint32_t>& taken,
    std::optional<std::uint32_t> ownProcess)
{
    const auto listed = std::any_of(
        processes.begin(), processes.end(), [&](const AudioProcessInfo& p) { return p.id == current; });
    // A listed process is kept even while it plays nothing; `isRunningOutput` is asked only of a
    // replacement.
    if (listed)
        return current;
    // An empty identity would otherwise match any process listed without a bundle id.
    if (identity.isEmpty())
        return std::nullopt;
    for (const AudioProcessInfo& process : processes) {
        // With `ownProcess` unset the last comparison holds for every id, so it rules out none.
        if (process.bundleID == identity && process.isRunningOutput && !taken.contains(process.id)
            && process.id != ownProcess)
            return process.id;
    }
    return std::nullopt;
}

QString joinedNames(const QStringList& names)
{
    // `value(0)` gives an empty string for an empty list, which `last()` below could not take.
    if (names.size() < 2)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
        + names.last();
}

} // namespace olbrix::MixPresence
