#include "app/chain/MasterChainModels.h"

#include "app/chain/MasterChainController.h"

namespace olbrix {

MixSourcesModel& MasterChainController::sources() { return m_models->sources; }
MixOutputsModel& MasterChainController::outputs() { return m_models->outputs; }
MixInsertsModel& MasterChainController::inserts() { return m_models->inserts; }
MixRunModel& MasterChainController::run() { return m_models->run; }
MixFiguresModel& MasterChainController::figures() { return m_models->figures; }
MixPresetsModel& MasterChainController::presets() { return m_models->presets; }

MasterChainSourcesModel::MasterChainSourcesModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::channelsChanged, this, &MixSourcesModel::channelsChanged);
    connect(&chain, &MasterChainController::sourceChanged, this, &MixSourcesModel::sourceChanged);
    connect(&chain, &MasterChainController::presenceChanged, this, &MixSourcesModel::presenceChanged);
}

const std::vector<MixChannel>& MasterChainSourcesModel::channels() const { return m_chain.channels(); }
bool MasterChainSourcesModel::hasSource(const SourceKind& kind) const { return m_chain.hasSource(kind); }
bool MasterChainSourcesModel::isRouted(const QString& sourceID, const QString& destinationID) const
{
    return m_chain.isRouted(sourceID, destinationID);
}
std::optional<float> MasterChainSourcesModel::gainBeforeMute(const QString& sourceID) const
{
    return m_chain.gainBeforeMute(sourceID);
}
bool MasterChainSourcesModel::isRunning(const QString& sourceID) const { return m_chain.isRunning(sourceID); }
void MasterChainSourcesModel::addChannel(const SourceKind& kind, const QString& name)
{
    m_chain.addChannel(kind, name);
}
void MasterChainSourcesModel::removeChannel(const QString& id) { m_chain.removeChannel(id); }
void MasterChainSourcesModel::toggleRoute(const QString& sourceID, const QString& destinationID)
{
    m_chain.toggleRoute(sourceID, destinationID);
}
void MasterChainSourcesModel::setGain(const QString& sourceID, float gain) { m_chain.setGain(sourceID, gain); }
void MasterChainSourcesModel::mute(const QString& sourceID) { m_chain.mute(sourceID); }
void MasterChainSourcesModel::unmute(const QString& sourceID, KeptGain kept) { m_chain.unmute(sourceID, kept); }

MasterChainOutputsModel::MasterChainOutputsModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::destinationsChanged, this, &MixOutputsModel::destinationsChanged);
    connect(&chain, &MasterChainController::destinationChanged, this, &MixOutputsModel::destinationChanged);
    connect(&chain, &MasterChainController::presenceChanged, this, &MixOutputsModel::presenceChanged);
}

const std::vector<MixDestination>& MasterChainOutputsModel::destinations() const { return m_chain.destinations(); }
std::optional<MixDestination> MasterChainOutputsModel::destination(const QString& id) const
{
    return m_chain.destination(id);
}
std::vector<MixDestination> MasterChainOutputsModel::sends() const { return m_chain.sends(); }
QString MasterChainOutputsModel::outputSummary(const QString& destinationID) const
{
    return m_chain.outputSummary(destinationID);
}
QStringList MasterChainOutputsModel::presentOutputs(const QString& destinationID) const
{
    return m_chain.presentOutputs(destinationID);
}
bool MasterChainOutputsModel::isDriftEnabled(const QString& uid, const QString& destinationID) const
{
    return m_chain.isDriftEnabled(uid, destinationID);
}
bool MasterChainOutputsModel::goesNowhere(const QString& destinationID) const
{
    return m_chain.goesNowhere(destinationID);
}
bool MasterChainOutputsModel::playsNowhere() const { return m_chain.playsNowhere(); }
void MasterChainOutputsModel::addSend() { m_chain.addSend(); }
void MasterChainOutputsModel::removeSend(const QString& id) { m_chain.removeSend(id); }
void MasterChainOutputsModel::renameSend(const QString& id, const QString& name) { m_chain.renameSend(id, name); }
void MasterChainOutputsModel::setOutputs(const QStringList& uids, const QString& destinationID)
{
    m_chain.setOutputs(uids, destinationID);
}
void MasterChainOutputsModel::setPreferredClock(const std::optional<QString>& uid, const QString& destinationID)
{
    m_chain.setPreferredClock(uid, destinationID);
}
void MasterChainOutputsModel::setDriftEnabled(bool on, const QString& uid, const QString& destinationID)
{
    m_chain.setDriftEnabled(on, uid, destinationID);
}
void MasterChainOutputsModel::setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID)
{
    m_chain.setOutputDelayMs(milliseconds, uid, destinationID);
}

MasterChainInsertsModel::MasterChainInsertsModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::isBusyChanged, this, &MixInsertsModel::isBusyChanged);
}

bool MasterChainInsertsModel::isBusy() const { return m_chain.isBusy(); }
QString MasterChainInsertsModel::insertWarning(const QUuid& slotID) const { return m_chain.insertWarning(slotID); }
void MasterChainInsertsModel::addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID)
{
    m_chain.addPlugin(descriptor, destinationID);
}
void MasterChainInsertsModel::openEditor(const QUuid& slotID, const QString& destinationID)
{
    m_chain.openEditor(slotID, destinationID);
}
void MasterChainInsertsModel::removeSlot(const QUuid& slotID, const QString& destinationID)
{
    m_chain.removeSlot(slotID, destinationID);
}
void MasterChainInsertsModel::moveSlot(int from, int to, const QString& destinationID)
{
    m_chain.moveSlot(from, to, destinationID);
}
void MasterChainInsertsModel::toggleBypass(const QUuid& slotID, const QString& destinationID)
{
    m_chain.toggleBypass(slotID, destinationID);
}

MasterChainRunModel::MasterChainRunModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::isEngagedChanged, this, &MixRunModel::isEngagedChanged);
    connect(&chain, &MasterChainController::statusLineChanged, this, &MixRunModel::statusLineChanged);
}

bool MasterChainRunModel::isEngaged() const { return m_chain.isEngaged(); }
const QString& MasterChainRunModel::statusLine() const { return m_chain.statusLine(); }
void MasterChainRunModel::engage() { m_chain.engage(); }
void MasterChainRunModel::disengage() { m_chain.disengage(); }

MasterChainFiguresModel::MasterChainFiguresModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::sourcePeaksChanged, this, &MixFiguresModel::sourcePeaksChanged);
    connect(&chain, &MasterChainController::underrunsChanged, this, &MixFiguresModel::underrunsChanged);
    connect(&chain, &MasterChainController::latencyMsChanged, this, &MixFiguresModel::latencyMsChanged);
}

const std::map<QString, float>& MasterChainFiguresModel::sourcePeaks() const { return m_chain.sourcePeaks(); }
quint64 MasterChainFiguresModel::underruns() const { return m_chain.underruns(); }
double MasterChainFiguresModel::latencyMs() const { return m_chain.latencyMs(); }
std::optional<double> MasterChainFiguresModel::destinationLatencyMs(const QString& destinationID) const
{
    return m_chain.destinationLatencyMs(destinationID);
}
double MasterChainFiguresModel::pluginDelayMs(const QString& destinationID) const
{
    return m_chain.pluginDelayMs(destinationID);
}

MasterChainPresetsModel::MasterChainPresetsModel(MasterChainController& chain)
    : m_chain(chain)
{
    connect(&chain, &MasterChainController::presetNamesChanged, this, &MixPresetsModel::presetNamesChanged);
    connect(
        &chain, &MasterChainController::unreadablePresetsChanged, this, &MixPresetsModel::unreadablePresetsChanged);
}

const QStringList& MasterChainPresetsModel::presetNames() const { return m_chain.presetNames(); }
const std::vector<ChainPresetStore::Unreadable>& MasterChainPresetsModel::unreadablePresets() const
{
    return m_chain.unreadablePresets();
}
void MasterChainPresetsModel::savePreset(const QString& name) { m_chain.savePreset(name); }
void MasterChainPresetsModel::loadPreset(const QString& name) { m_chain.loadPreset(name); }

} // namespace olbrix
