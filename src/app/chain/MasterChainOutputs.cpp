// Outputs, clock master, drift and delay pad of a destination: MixOutputs holds them; restarting an
// engaged destination first holds or takes its sources again.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixStatusText.h"

namespace olbrix {

void MasterChainController::setOutputs(const QStringList& uids, const QString& destinationID)
{
    if (m_outputs.choose(uids, destinationID))
        restartDestinationOutputs(destinationID);
}

bool MasterChainController::restartDestinationOutputs(const QString& id)
{
    const auto index = destinationIndex(id);
    if (!index)
        return true;
    const Destination destination = m_destinations[*index];
    const auto present = presentOutputUIDs();
    m_outputs.push(destination, present);
    if (!isEngaged())
        return true;

    // Sources that fed only this destination may be taken again, or must be let go: before it
    // starts, as when the world changes.
    QStringList news;
    holdSources(news);
    if (!m_outputs.restart(destination, present))
        return false;
    // What the sources do now is part of the news: they may play at their own outputs again.
    news.prepend(destination.outputUIDs.isEmpty()
            ? MixStatusText::noOutputLeft(destination.name)
            : MixStatusText::switched(destination.name, outputSummary(id)));
    m_status.sayAbout(id, news.join(u' '));
    return true;
}

void MasterChainController::setPreferredClock(const std::optional<QString>& uid, const QString& destinationID)
{
    // A failed restart stays in the status line: the destination is stopped and silent.
    if (m_outputs.setPreferredClock(uid, destinationID) && restartDestinationOutputs(destinationID))
        m_status.say(MixStatusText::clockMaster(uid));
}

void MasterChainController::setDriftEnabled(bool on, const QString& uid, const QString& destinationID)
{
    if (m_outputs.setDriftEnabled(on, uid, destinationID) && restartDestinationOutputs(destinationID))
        m_status.say(MixStatusText::drift(on, uid));
}

bool MasterChainController::isDriftEnabled(const QString& uid, const QString& destinationID) const
{
    return m_outputs.isDriftEnabled(uid, destinationID);
}

void MasterChainController::setOutputDelayMs(
    double milliseconds, const QString& uid, const QString& destinationID)
{
    m_outputs.setDelayMs(milliseconds, uid, destinationID);
}

} // namespace olbrix
