// Outputs, clock master, drift and delay pad of a destination.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixPresence.h"
#include "app/chain/MixStatusText.h"
#include "audio/MultiOutputDevice.h"
#include "core/OutputRouting.h"

#include <algorithm>
#include <cmath>

namespace olbrix {

namespace {
constexpr double kMaxDelayPadMs = 500;

template <typename Map> void keepOnly(Map& map, const QStringList& uids)
{
    std::erase_if(map, [&](const auto& entry) { return !uids.contains(entry.first); });
}
} // namespace

void MasterChainController::setOutputs(const QStringList& uids, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    Destination& destination = m_destinations[*index];
    const Destination before = destination;
    destination.outputUIDs = uids;
    keepOnly(destination.driftEnabled, uids);
    keepOnly(destination.outputDelayMs, uids);
    if (destination.preferredClockUID && !uids.contains(*destination.preferredClockUID))
        destination.preferredClockUID.reset();
    if (destination != before)
        emit destinationChanged(destinationID);
    restartDestinationOutputs(destinationID);
}

// Every output's flag is pushed, its default (on) included: the routing engine cannot forget a
// flag, and an output chosen again must not bring back the flag it had before it left.
void MasterChainController::pushOutputSettings(const Destination& destination, const QStringList& outputs)
{
    m_routing->setOutputs(outputs, destination.id);
    m_routing->setPreferredClock(destination.preferredClockUID, destination.id);
    for (const QString& uid : destination.outputUIDs) {
        const auto entry = destination.driftEnabled.find(uid);
        m_routing->setDriftEnabled(
            entry == destination.driftEnabled.end() || entry->second, uid, destination.id);
    }
}

QStringList MasterChainController::outputsToPlay(const Destination& destination) const
{
    const auto present = presentOutputUIDs();
    if (!present)
        return destination.outputUIDs;
    const QStringList playable = MixPresence::playableOutputs(destination.outputUIDs, *present);
    return playable.isEmpty() ? destination.outputUIDs : playable;
}

void MasterChainController::startOnPresentOutputs(const Destination& destination)
{
    m_routing->stopDestination(destination.id);
    m_playingClock.erase(destination.id);
    const auto present = presentOutputUIDs();
    m_playing[destination.id]
        = present ? MixPresence::playableOutputs(destination.outputUIDs, *present) : destination.outputUIDs;
    const QStringList outputs = outputsToPlay(destination);
    pushOutputSettings(destination, outputs);
    if (destination.outputUIDs.isEmpty())
        return;
    const auto preferredMain = MultiOutputDevice::defaultOutputUID();
    m_routing->startDestination(destination.id, preferredMain);
    // The clock the routing engine chose, by the same rule.
    const auto route = OutputRouting::route(
        outputs, destination.preferredClockUID ? destination.preferredClockUID : preferredMain);
    if (const auto* aggregate = route.asAggregate())
        m_playingClock[destination.id] = aggregate->main;
}

bool MasterChainController::restartDestinationOutputs(const QString& id)
{
    const auto index = destinationIndex(id);
    if (!index)
        return true;
    const Destination destination = m_destinations[*index];
    pushOutputSettings(destination, outputsToPlay(destination));
    if (!m_isEngaged)
        return true;

    // Sources that fed only this destination may be taken again, or must be let go: before it
    // starts, as when the world changes.
    QStringList news;
    holdSources(news);
    try {
        startOnPresentOutputs(destination);
    } catch (const std::exception& error) {
        // Stopped and silent; its sources stay connected and the mix stays engaged.
        reportAbout(id, MixStatusText::couldNotSwitch(destination.name, failureText(error)));
        return false;
    }
    // What the sources do now is part of the news: they may play at their own outputs again.
    news.prepend(destination.outputUIDs.isEmpty()
            ? MixStatusText::noOutputLeft(destination.name)
            : MixStatusText::switched(destination.name, outputSummary(id)));
    reportAbout(id, news.join(u' '));
    return true;
}

void MasterChainController::setPreferredClock(const std::optional<QString>& uid, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    Destination& destination = m_destinations[*index];
    if (uid && !destination.outputUIDs.contains(*uid))
        return;
    if (destination.preferredClockUID != uid) {
        destination.preferredClockUID = uid;
        emit destinationChanged(destinationID);
    }
    m_routing->setPreferredClock(uid, destinationID);
    // A failed restart stays in the status line: the destination is stopped and silent.
    if (restartDestinationOutputs(destinationID))
        setStatusLine(MixStatusText::clockMaster(uid));
}

void MasterChainController::setDriftEnabled(bool on, const QString& uid, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    Destination& destination = m_destinations[*index];
    if (!destination.outputUIDs.contains(uid))
        return;
    const auto existing = destination.driftEnabled.find(uid);
    if (existing == destination.driftEnabled.end() || existing->second != on) {
        destination.driftEnabled[uid] = on;
        emit destinationChanged(destinationID);
    }
    m_routing->setDriftEnabled(on, uid, destinationID);
    if (restartDestinationOutputs(destinationID))
        setStatusLine(MixStatusText::drift(on, uid));
}

bool MasterChainController::isDriftEnabled(const QString& uid, const QString& destinationID) const
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return false;
    const Destination& destination = m_destinations[*index];
    const auto clock = destination.preferredClockUID ? destination.preferredClockUID
                                                     : MultiOutputDevice::defaultOutputUID();
    if (clock && *clock == uid)
        return false;
    if (const auto entry = destination.driftEnabled.find(uid); entry != destination.driftEnabled.end())
        return entry->second;
    return destination.outputUIDs.size() > 1;
}

void MasterChainController::setOutputDelayMs(
    double milliseconds, const QString& uid, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index || std::isnan(milliseconds))
        return;
    Destination& destination = m_destinations[*index];
    if (!destination.outputUIDs.contains(uid))
        return;
    const double limited = std::max(std::min(milliseconds, kMaxDelayPadMs), 0.0);
    const auto existing = destination.outputDelayMs.find(uid);
    if (existing == destination.outputDelayMs.end() || existing->second != limited) {
        destination.outputDelayMs[uid] = limited;
        emit destinationChanged(destinationID);
    }
    setStatusLine(MixStatusText::delayPad(limited));
}

} // namespace olbrix
