// Engage and disengage: the steps of each part in order, each step's refusal undoing the others.
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixStatusText.h"
#include "audio/MultiOutputDevice.h"

namespace olbrix {

namespace {
MixChannel systemMixChannel()
{
    return MixChannel { QStringLiteral("sys"), QStringLiteral("System Mix"), SystemMixSource {}, 1.0f,
        { MasterChainController::mainID } };
}
} // namespace

void MasterChainController::engage()
{
    if (isEngaged())
        return;
    m_inserts.noteRunningPlugins(true);
    prepareEngage();
    m_waiting.clear();
    const MixOutputs::Started started
        = m_outputs.startAll(presentOutputUIDs(), [this](const QString& id) { m_inserts.handUnits(id); });
    if (!started.any) {
        teardownRouting();
        // Outputs that were chosen and failed are not "no output": say what failed.
        m_status.say(started.failures.isEmpty() ? MixStatusText::noOutput()
                                                : MixStatusText::noDestinationStarted(started.failures));
        return;
    }
    const OpenedSources sources = openSources();
    // Sources that wait for an output are taken once one is chosen or back: engaged, it says so.
    if (sources.opened == 0 && sources.parked == 0) {
        teardownRouting();
        m_status.say(MixStatusText::nothingOpened(sources.failures));
        return;
    }
    m_run.begin();
    if (sources.opened == 0)
        m_status.say(MixStatusText::engagedWithoutOutput(sources.failures));
    else
        reportEngaged(sources.opened, sources.failures);
}

void MasterChainController::prepareEngage()
{
    if (m_channels.empty()) {
        m_channels.push_back(systemMixChannel());
        emit channelsChanged();
    }
    if (m_destinations.front().outputUIDs.isEmpty()) {
        if (const auto uid = MultiOutputDevice::defaultOutputUID())
            setOutputs({ *uid }, mainID);
    }
}

MasterChainController::OpenedSources MasterChainController::openSources()
{
    OpenedSources result;
    const std::vector<MixChannel> channels = m_channels;
    for (const MixChannel& channel : channels) {
        // A program that is not running is taken when it plays; one whose destinations all lost
        // their outputs when one of them is back.
        if (!isPresent(channel)) {
            m_waiting[channel.id] = Waiting::absent;
            result.failures << MixStatusText::failure(channel.name, MixStatusText::absent(channel.kind));
            continue;
        }
        if (!mayTake(channel)) {
            m_waiting[channel.id] = Waiting::parked;
            ++result.parked;
            result.failures << MixStatusText::failure(channel.name, MixStatusText::noOutputToFeed());
            continue;
        }
        try {
            m_sessions.open(channel);
            ++result.opened;
        } catch (const std::exception& error) {
            result.failures << MixStatusText::failure(channel.name, failureDescription(error));
        }
    }
    return result;
}

void MasterChainController::disengage()
{
    teardownRouting();
    m_run.end();
    m_status.say(MixStatusText::idle());
}

// Destinations, their engines and the loaded units stay for the next engage.
void MasterChainController::teardownRouting()
{
    for (const MixChannel& channel : m_channels)
        m_sessions.close(channel.id);
    m_outputs.stopAll();
    m_sessions.clear();
    m_waiting.clear();
    m_inserts.noteRunningPlugins(false);
}

void MasterChainController::refreshMeters()
{
    m_run.refreshMeters();
}

} // namespace olbrix
