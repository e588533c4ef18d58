// Sources, routes and gains of the mix.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixStatusText.h"
#include "audio/OwnProcess.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace olbrix {

bool MasterChainController::hasSource(const SourceKind& kind) const
{
    const QString id = MixChannel::idFor(kind);
    // A source that followed its application to this process is the same source.
    return std::any_of(m_channels.begin(), m_channels.end(),
        [&](const MixChannel& c) { return c.id == id || c.kind == kind; });
}

void MasterChainController::addChannel(const SourceKind& kind, const QString& name)
{
    const QString id = MixChannel::idFor(kind);
    if (hasSource(kind))
        return;
    if (const auto* app = std::get_if<AppSource>(&kind); app && isOwnProcessObject(app->processObjectID)) {
        m_status.say(MixStatusText::ownOutputRefused());
        return;
    }
    m_channels.push_back(MixChannel { id, name, kind, 1.0f, { mainID } });
    rememberIdentity(m_channels.back());
    if (!isEngaged()) {
        emit channelsChanged();
        return;
    }
    try {
        if (!isPresent(m_channels.back()))
            throw std::runtime_error(MixStatusText::absent(kind).toStdString());
        if (mayTake(m_channels.back()))
            m_sessions.open(m_channels.back());
        else // Main has lost its outputs: taken when one is back.
            m_waiting[id] = Waiting::parked;
        emit channelsChanged();
        m_status.say(MixStatusText::added(name));
    } catch (const std::exception& error) {
        // Never shown as a member of the mix: the list is as it was before the call.
        std::erase_if(m_channels, [&](const MixChannel& c) { return c.id == id; });
        m_sourceIdentity.erase(id);
        m_bystanders.erase(id);
        m_status.say(MixStatusText::couldNotAdd(name, failureDescription(error)));
    }
}

void MasterChainController::removeChannel(const QString& id)
{
    const auto removed = std::erase_if(m_channels, [&](const MixChannel& c) { return c.id == id; });
    m_gainsBeforeMute.erase(id);
    m_sessions.close(id);
    m_waiting.erase(id);
    m_sourceIdentity.erase(id);
    m_bystanders.erase(id);
    if (removed > 0)
        emit channelsChanged();
    if (isEngaged())
        m_status.say(m_channels.empty() ? MixStatusText::mixEmpty() : MixStatusText::removed());
}

const DeviceInputSession* MasterChainController::inputSession(const QString& sourceID) const
{
    return m_sessions.inputSession(sourceID);
}

bool MasterChainController::isRouted(const QString& sourceID, const QString& destinationID) const
{
    const auto* channel = findChannel(sourceID);
    return channel && channel->destinationIDs.contains(destinationID);
}

void MasterChainController::toggleRoute(const QString& sourceID, const QString& destinationID)
{
    auto* channel = findChannel(sourceID);
    if (!channel)
        return;
    const QString& source = sourceID;
    const QString& to = destinationID;
    if (channel->destinationIDs.remove(destinationID)) {
        if (isEngaged())
            m_routing->disconnect(source, to);
    } else {
        channel->destinationIDs.insert(destinationID);
        if (isEngaged())
            m_routing->connect(source, to);
    }
    // The route is the source's and what feeds the destination: both are named.
    emit sourceChanged(sourceID);
    emit destinationChanged(destinationID);
    // A source that now feeds only destinations without output is let go, and one that feeds a
    // playing destination again is taken; a failure to take it is the one thing said.
    if (isEngaged()) {
        QStringList news;
        holdSources(news);
        if (!news.isEmpty())
            m_status.say(news.join(u' '));
    }
}

void MasterChainController::setGain(const QString& sourceID, float gain)
{
    auto* channel = findChannel(sourceID);
    if (!channel || std::isnan(gain))
        return;
    const bool changed = channel->gain != gain;
    channel->gain = gain;
    // Engaged or not: a source the routing engine does not hold yet takes it when opened.
    m_routing->setSourceGain(sourceID, gain);
    if (changed)
        emit sourceChanged(sourceID);
}

void MasterChainController::mute(const QString& sourceID)
{
    const auto* channel = findChannel(sourceID);
    if (!channel || channel->isMuted())
        return;
    m_gainsBeforeMute[sourceID] = channel->gain;
    setGain(sourceID, 0.0f);
}

void MasterChainController::unmute(const QString& sourceID, KeptGain kept)
{
    if (!findChannel(sourceID))
        return;
    const auto before = m_gainsBeforeMute.find(sourceID);
    const float gain = before == m_gainsBeforeMute.end() ? 1.0f : before->second;
    if (kept == KeptGain::forget && before != m_gainsBeforeMute.end())
        m_gainsBeforeMute.erase(before);
    setGain(sourceID, gain);
}

std::optional<float> MasterChainController::gainBeforeMute(const QString& sourceID) const
{
    const auto before = m_gainsBeforeMute.find(sourceID);
    if (before == m_gainsBeforeMute.end())
        return std::nullopt;
    return before->second;
}

} // namespace olbrix
