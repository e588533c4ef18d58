// Inserts of a destination: loading an effect, its editor, removal, order and bypass.
#include "app/AssignIfChanged.h"
#include "app/chain/InsertStatusText.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MixFailure.h"
#include "app/plugins/PluginWindowManager.h"
#include "core/EffectFormat.h"

#include <QPointer>

namespace olbrix {

namespace {
// The platform unit a loaded insert plays through.
std::shared_ptr<au::AudioUnit> audioUnitOf(const MasterChainEngine::Unit& node)
{
    return node ? std::dynamic_pointer_cast<au::AudioUnit>(node->sharedProcessor()) : nullptr;
}

// How the log writes a flag.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString hostErrorText(const AudioUnitHost::Result& result)
{
    if (const auto* error = std::get_if<AudioUnitHost::HostError>(&result))
        return failureDescription(*error);
    return {};
}
} // namespace

void MasterChainController::addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID)
{
    const QString& name = descriptor.name;
    m_logger.info(QStringLiteral("addPlugin '%1' → %2; isBusy=%3")
                      .arg(name, destinationID)
                      .arg(boolText(m_isBusy))
                      .toStdString());
    const bool known = destinationIndex(destinationID).has_value();
    if (m_isBusy || !known) {
        m_logger.info(QStringLiteral("addPlugin rejected — busy=%1 destKnown=%2")
                          .arg(boolText(m_isBusy), boolText(known))
                          .toStdString());
        if (m_isBusy)
            setStatusLine(InsertStatusText::stillLoading(name));
        return;
    }
    setBusy(true);
    setStatusLine(InsertStatusText::loading(name));
    // Loaded by hand: a plug-in suspected of ending a run is trusted again. Listed before it loads,
    // since loading already runs its code.
    m_crashRecord.clearSuspect(descriptor.componentFormat, descriptor.id);
    if (descriptor.componentFormat != EffectFormat::builtin)
        m_loadingPlugin = RecordedPlugin { descriptor.componentFormat, descriptor.id, descriptor.name };
    noteRunningPlugins();
    // The host answers on the main queue, at the latest when the time-out passes.
    AudioUnitHost::instantiate(descriptor, kPluginLoadTimeoutSeconds,
        [self = QPointer<MasterChainController>(this), descriptor, destinationID](
            AudioUnitHost::Result result) {
            if (self)
                self->finishLoad(descriptor, destinationID, std::move(result));
        });
}

void MasterChainController::finishLoad(
    const AudioUnitDescriptor& descriptor, const QString& destinationID, AudioUnitHost::Result result)
{
    const QString& name = descriptor.name;
    const auto* unit = std::get_if<AudioUnitHost::Unit>(&result);
    // Looked up again: the destination may have gone while the unit loaded.
    const auto index = destinationIndex(destinationID);
    if (!unit || !*unit) {
        setStatusLine(InsertStatusText::couldNotLoad(name, hostErrorText(result)));
    } else if (!index) {
        setStatusLine(InsertStatusText::destinationRemoved(name));
    } else {
        const InsertSlot slot { QUuid::createUuid(), descriptor.id, descriptor.name, descriptor.manufacturer,
            false, descriptor.componentFormat };
        m_loadedUnits[destinationID][slot.id] = engine::EffectNode::make(*unit);
        Destination& destination = m_destinations[*index];
        destination.chain.append(slot);
        emit destinationChanged(destinationID);
        pushUnits(destinationID);
        m_logger.info(QStringLiteral("addPlugin appended '%1' — chain now %2")
                          .arg(name)
                          .arg(destination.chain.slotList().size())
                          .toStdString());
        reportAbout(destinationID, InsertStatusText::added(name, destination.name));
    }
    m_loadingPlugin.reset();
    noteRunningPlugins();
    setBusy(false);
}

void MasterChainController::openEditor(const QUuid& slotID, const QString& destinationID)
{
    const auto unit = loadedUnit(slotID, destinationID);
    const auto index = destinationIndex(destinationID);
    if (!unit || !index)
        return;
    const auto& list = m_destinations[*index].chain.slotList();
    const auto slot
        = std::find_if(list.begin(), list.end(), [&](const InsertSlot& s) { return s.id == slotID; });
    if (slot == list.end())
        return;
    PluginWindowManager::shared().open(
        slotID, unit, InsertStatusText::editorTitle(slot->name, slot->manufacturer));
}

void MasterChainController::removeSlot(const QUuid& slotID, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    PluginWindowManager::shared().close(slotID);
    const InsertChain before = m_destinations[*index].chain;
    m_destinations[*index].chain.remove(slotID);
    if (const auto units = m_loadedUnits.find(destinationID); units != m_loadedUnits.end())
        units->second.erase(slotID);
    if (!(m_destinations[*index].chain == before))
        emit destinationChanged(destinationID);
    pushUnits(destinationID);
}

void MasterChainController::moveSlot(int from, int to, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    const InsertChain before = m_destinations[*index].chain;
    m_destinations[*index].chain.move(from, to);
    if (!(m_destinations[*index].chain == before))
        emit destinationChanged(destinationID);
    pushUnits(destinationID);
}

void MasterChainController::toggleBypass(const QUuid& slotID, const QString& destinationID)
{
    const auto index = destinationIndex(destinationID);
    if (!index)
        return;
    InsertChain& chain = m_destinations[*index].chain;
    const auto& list = chain.slotList();
    const auto slot
        = std::find_if(list.begin(), list.end(), [&](const InsertSlot& s) { return s.id == slotID; });
    if (slot == list.end())
        return;
    const bool bypassed = !slot->isBypassed;
    chain.setBypass(slotID, bypassed);
    // Listed before it runs again; a bypassed one leaves the list.
    noteRunningPlugins();
    // The flag lives in the unit, so it holds across engage, disengage and unit-list swaps.
    if (const auto units = m_loadedUnits.find(destinationID); units != m_loadedUnits.end()) {
        if (const auto unit = units->second.find(slotID); unit != units->second.end() && unit->second)
            unit->second->processor().setShouldBypass(bypassed);
    }
    emit destinationChanged(destinationID);
}

std::shared_ptr<au::AudioUnit> MasterChainController::loadedUnit(
    const QUuid& slotID, const QString& destinationID) const
{
    const auto units = m_loadedUnits.find(destinationID);
    if (units == m_loadedUnits.end())
        return nullptr;
    const auto unit = units->second.find(slotID);
    return unit == units->second.end() ? nullptr : audioUnitOf(unit->second);
}

void MasterChainController::setBusy(bool busy)
{
    if (assignIfChanged(m_isBusy, busy))
        emit isBusyChanged(m_isBusy);
}

void MasterChainController::pushUnits(const QString& destinationID)
{
    noteRunningPlugins();
    if (auto* engine = m_routing->destinationEngine(destinationID))
        engine->setUnits(orderedUnits(destinationID));
}

} // namespace olbrix
