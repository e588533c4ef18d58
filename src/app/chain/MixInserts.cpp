/*
 * Loads plug-ins into the insert chains of the mix's destinations and keeps three things in step:
 * the chain, the units loaded for it and the list the destination's engine plays. Units are kept
 * by destination id and slot id, apart from the chain. Adding, removing, moving and replacing all
 * end in pushUnits, which updates the crash record before the engine gets its list; toggleBypass
 * sets a flag on the unit instead. One load runs at a time, from addPlugin to finishLoad, guarded
 * by the busy flag. refreshInsertFaults gathers the output faults that insertWarning turns into
 * marks.
 */
#include "app/chain/MixInserts.h"

#include "app/AssignIfChanged.h"
#include "app/chain/InsertStatusText.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixStatusLine.h"
#include "app/plugins/PluginWindowManager.h"
#include "audio/RoutingEngine.h"
#include "core/AppIdentity.h"
#include "core/EffectFormat.h"
#include "platform/au/AudioUnit.h"
#include "platform/au/OutputFault.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>

namespace olbrix {

namespace {
// What silences a block, as the window says it; a flushed subnormal is no news to the user.
constexpr std::uint32_t kSilencingFaults = au::kOutputFaultNonFinite | au::kOutputFaultRunaway;

// The platform unit a loaded insert plays through.
std::shared_ptr<au::AudioUnit> audioUnitOf(const MasterChainEngine::Unit& node)
{
    // Null for an empty node and also for one whose processor is not a platform unit, so callers
    // must expect null even for an insert that is loaded.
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
    // Empty when the result holds no error, as with a null unit, which finishLoad also treats as a
    // failed load.
    return {};
}

QStringList pluginNames(const std::vector<RecordedPlugin>& plugins)
{
    QStringList names;
    for (const RecordedPlugin& plugin : plugins)
        names << (plugin.name.isEmpty() ? plugin.id : plugin.name);
    return names;
}

QString identities(const std::vector<RecordedPlugin>& plugins)
{
    QStringList list;
    for (const RecordedPlugin& plugin : plugins)
        list << plugin.format + u':' + plugin.id;
    return list.join(QStringLiteral(", "));
}

// The pointer leads into the chain's own list: use it before the chain is changed, and look the
// slot up again afterwards.
const InsertSlot* findSlot(const InsertChain& chain, const QUuid& slotID)
{
    const auto& list = chain.slotList();
    const auto slot
        = std::find_if(list.begin(), list.end(), [&](const InsertSlot& s) { return s.id == slotID; });
    return slot == list.end() ? nullptr : &*slot;
}
} // namespace

MixInserts::MixInserts(
    std::vector<MixDestination>& destinations, RoutingEngine& routing, MixStatusLine& status, Engaged engaged)
    : m_destinations(destinations)
    , m_routing(routing)
    , m_status(status)
    , m_engaged(std::move(engaged))
    , m_logger(kApplicationPrefix, "chain")
{
}

// Null for an unknown id. The pointer is into the vector, so it must not be kept across anything
// that adds or removes destinations; finishLoad searches again for that reason.
MixDestination* MixInserts::find(const QString& id)
{
    const auto found = std::find_if(
        m_destinations.begin(), m_destinations.end(), [&](const MixDestination& d) { return d.id == id; });
    return found == m_destinations.end() ? nullptr : &*found;
}

const MixDestination* MixInserts::find(const QString& id) const
{
    // Shares the one search; the cast does no harm, as the other overload changes nothing and the
    // result is handed out as const.
    return const_cast<MixInserts*>(this)->find(id);
}

void MixInserts::addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID)
{
    const QString& name = descriptor.name;
    m_logger.info(QStringLiteral("addPlugin '%1' → %2; isBusy=%3")
                      .arg(name, destinationID)
                      .arg(boolText(m_isBusy))
                      .toStdString());
    // Both refusals are logged, but only a busy one reaches the status line; an unknown
    // destination is dropped without a word to the user.
    const bool known = find(destinationID) != nullptr;
    if (m_isBusy || !known) {
        m_logger.info(QStringLiteral("addPlugin rejected — busy=%1 destKnown=%2")
                          .arg(boolText(m_isBusy), boolText(known))
                          .toStdString());
        if (m_isBusy)
            m_status.say(InsertStatusText::stillLoading(name));
        return;
    }
    // Stays set until finishLoad clears it, so m_loadingPlugin has to hold one plug-in at most.
    setBusy(true);
    m_status.say(InsertStatusText::loading(name));
    // Loaded by hand: a plug-in suspected of ending a run is trusted again. Listed before it loads,
    // since loading already runs its code.
    m_crashRecord.clearSuspect(descriptor.componentFormat, descriptor.id);
    setLoading(descriptor.componentFormat, descriptor.id, descriptor.name);
    noteRunningPlugins();
    // The host answers on the main queue, at the latest when the time-out passes.
    AudioUnitHost::instantiate(descriptor, kPluginLoadTimeoutSeconds,
        [self = QPointer<MixInserts>(this), descriptor, destinationID](AudioUnitHost::Result result) {
            // The load may outlast this object; the QPointer is null by then and the result is
            // dropped.
            if (self)
                self->finishLoad(descriptor, destinationID, std::move(result));
        });
}

void MixInserts::finishLoad(
    const AudioUnitDescriptor& descriptor, const QString& destinationID, AudioUnitHost::Result result)
{
    const QString& name = descriptor.name;
    const auto* unit = std::get_if<AudioUnitHost::Unit>(&result);
    // Looked up again: the destination may have gone while the unit loaded.
    MixDestination* destination = find(destinationID);
    // A result can hold a unit pointer that is null, so both the alternative and the pointer are
    // checked.
    if (!unit || !*unit) {
        m_status.say(InsertStatusText::couldNotLoad(name, hostErrorText(result)));
    } else if (!destination) {
        m_status.say(InsertStatusText::destinationRemoved(name));
    } else {
        const InsertSlot slot { QUuid::createUuid(), descriptor.id, descriptor.name, descriptor.manufacturer,
            false, descriptor.componentFormat };
        // The unit is stored before the slot is appended and the change announced, so a listener
        // that asks loadedUnit for the new slot finds it.
        m_loadedUnits[destinationID][slot.id] = engine::EffectNode::make(*unit);
        destination->chain.append(slot);
        emit destinationChanged(destinationID);
        pushUnits(destinationID);
        m_logger.info(QStringLiteral("addPlugin appended '%1' — chain now %2")
                          .arg(name)
                          .arg(destination->chain.slotList().size())
                          .toStdString());
        m_status.sayAbout(destinationID, InsertStatusText::added(name, destination->name));
    }
    // Held until now, so the plug-in stayed on the crash record from before its code first ran
    // until its slot was in the chain. The next call writes the list without the loading entry;
    // the plug-in then remains on it only as a running insert.
    m_loadingPlugin.reset();
    noteRunningPlugins();
    // Last, because a listener may start the next load from isBusyChanged: were the reset above to
    // come later, it would wipe that load's entry.
    setBusy(false);
}

void MixInserts::openEditor(const QUuid& slotID, const QString& destinationID)
{
    const auto unit = loadedUnit(slotID, destinationID);
    const MixDestination* destination = find(destinationID);
    // Without a platform unit there is no window to open, so a slot that failed to load or plays
    // through another kind of processor is passed over.
    if (!unit || !destination)
        return;
    if (const InsertSlot* slot = findSlot(destination->chain, slotID))
        PluginWindowManager::shared().open(
            slotID, unit, InsertStatusText::editorTitle(slot->name, slot->manufacturer));
}

void MixInserts::removeSlot(const QUuid& slotID, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    if (!destination)
        return;
    PluginWindowManager::shared().close(slotID);
    // Kept for comparison, so an unknown slot id raises no signal.
    const InsertChain before = destination->chain;
    destination->chain.remove(slotID);
    if (const auto units = m_loadedUnits.find(destinationID); units != m_loadedUnits.end())
        units->second.erase(slotID);
    if (!(destination->chain == before))
        emit destinationChanged(destinationID);
    // orderedUnits follows the chain, so the engine's new list no longer holds the removed unit.
    pushUnits(destinationID);
}

void MixInserts::moveSlot(int from, int to, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    if (!destination)
        return;
    const InsertChain before = destination->chain;
    // Units are found by slot id, not by position, so m_loadedUnits needs no change; pushUnits
    // reads the new order from the chain.
    destination->chain.move(from, to);
    if (!(destination->chain == before))
        emit destinationChanged(destinationID);
    pushUnits(destinationID);
}

void MixInserts::toggleBypass(const QUuid& slotID, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    const InsertSlot* slot = destination ? findSlot(destination->chain, slotID) : nullptr;
    if (!slot)
        return;
    // Read from the slot before setBypass changes the chain. The chain's flag is what the crash
    // record, the delay sum and the warning go by; the unit's flag is what silences the
    // processing.
    const bool bypassed = !slot->isBypassed;
    destination->chain.setBypass(slotID, bypassed);
    // Listed before it runs again; a bypassed one leaves the list.
    noteRunningPlugins();
    // The flag lives in the unit, so it holds across engage, disengage and unit-list swaps.
    if (const auto units = m_loadedUnits.find(destinationID); units != m_loadedUnits.end()) {
        if (const auto unit = units->second.find(slotID); unit != units->second.end() && unit->second)
            unit->second->processor().setShouldBypass(bypassed);
    }
    emit destinationChanged(destinationID);
}

std::shared_ptr<au::AudioUnit> MixInserts::loadedUnit(const QUuid& slotID, const QString& destinationID) const
{
    const auto units = m_loadedUnits.find(destinationID);
    if (units == m_loadedUnits.end())
        return nullptr;
    const auto unit = units->second.find(slotID);
    return unit == units->second.end() ? nullptr : audioUnitOf(unit->second);
}

double MixInserts::pluginDelayMs(const QString& destinationID) const
{
    const MixDestination* destination = find(destinationID);
    if (!destination)
        return 0.0;
    double seconds = 0.0;
    // Latencies add up because the signal passes the inserts in turn. With units reporting 0.005 s
    // and 0.010 s and a bypassed one of 0.020 s, the result is 15 ms; a slot without a platform
    // unit adds nothing.
    for (const InsertSlot& slot : destination->chain.slotList()) {
        if (slot.isBypassed)
            continue;
        if (const auto unit = loadedUnit(slot.id, destinationID))
            seconds += unit->latency();
    }
    return seconds * 1000.0;
}

void MixInserts::setBusy(bool busy)
{
    if (assignIfChanged(m_isBusy, busy))
        emit isBusyChanged(m_isBusy);
}

void MixInserts::setLoading(const QString& format, const QString& id, const QString& name)
{
    // A built-in effect is not entered, in keeping with noteRunningPlugins, which leaves built-ins
    // out of the crash record.
    if (format != EffectFormat::builtin)
        m_loadingPlugin = RecordedPlugin { format, id, name };
}

void MixInserts::replaceChain(
    const QString& destinationID, const InsertChain& chain, std::map<QUuid, Unit> units)
{
    MixDestination* destination = find(destinationID);
    if (!destination)
        return;
    // Windows opened on the old chain while the recall ran go with the slots they edit.
    for (const InsertSlot& slot : destination->chain.slotList())
        PluginWindowManager::shared().close(slot.id);
    // The keys of the units must be the slot ids of the new chain: orderedUnits skips a slot whose
    // id it cannot find. Chain and units are both in place before the signal, so listeners do not
    // see one without the other.
    destination->chain = chain;
    m_loadedUnits[destinationID] = std::move(units);
    emit destinationChanged(destinationID);
    pushUnits(destinationID);
}

void MixInserts::forget(const QString& destinationID)
{
    // The slot ids come from the destination's chain, so call this while the destination is still
    // in the list; afterwards its units would still be dropped, but its editor windows would stay
    // open.
    if (const MixDestination* destination = find(destinationID)) {
        for (const InsertSlot& slot : destination->chain.slotList())
            PluginWindowManager::shared().close(slot.id);
    }
    m_loadedUnits.erase(destinationID);
}

std::vector<MixInserts::Unit> MixInserts::orderedUnits(const QString& destinationID) const
{
    std::vector<Unit> units;
    const MixDestination* destination = find(destinationID);
    const auto loaded = m_loadedUnits.find(destinationID);
    if (!destination || loaded == m_loadedUnits.end())
        return units;
    for (const auto& slot : destination->chain.slotList()) {
        // A slot without a unit is left out and the rest close up: slots A, B, C with B not loaded
        // give A, C. Bypassed units stay in the list, as they carry their own flag.
        if (const auto unit = loaded->second.find(slot.id); unit != loaded->second.end())
            units.push_back(unit->second);
    }
    return units;
}

void MixInserts::handUnits(const QString& destinationID)
{
    // A destination may have no engine yet; its units then simply stay in m_loadedUnits.
    if (auto* engine = m_routing.destinationEngine(destinationID))
        engine->setUnits(orderedUnits(destinationID));
}

void MixInserts::pushUnits(const QString& destinationID)
{
    // The record comes first, so a plug-in that brings the run down as soon as it plays is already
    // listed.
    noteRunningPlugins();
    handUnits(destinationID);
}

void MixInserts::reportEndedRun()
{
    const std::vector<RecordedPlugin> ended = m_crashRecord.takeEndedRun();
    // Before the early return, so that a failure of the record is logged even when it names no
    // plug-in.
    logRecordFailure();
    if (ended.empty())
        return;
    const QString text = InsertStatusText::endedWhileRunning(pluginNames(ended));
    m_logger.error(QStringLiteral("%1 (%2)").arg(text, identities(ended)).toStdString());
    m_status.say(text);
}

void MixInserts::noteRunningPlugins(bool engaged)
{
    std::vector<RecordedPlugin> running;
    // Listed whether or not the mix is engaged, since loading runs the plug-in's code too.
    if (m_loadingPlugin)
        running.push_back(*m_loadingPlugin);
    if (engaged) {
        for (const MixDestination& destination : m_destinations) {
            for (const InsertSlot& slot : destination.chain.slotList()) {
                const RecordedPlugin plugin { slot.componentFormat, slot.componentID, slot.name };
                // Built-in effects are OLBRIX's own code; a bypassed insert is never run.
                if (slot.componentFormat != EffectFormat::builtin && !slot.isBypassed
                    && std::find(running.begin(), running.end(), plugin) == running.end())
                    running.push_back(plugin);
            }
        }
    }
    // Hands over the complete list, not a difference; a plug-in used in several chains appears
    // once, and the list is empty when nothing loads or runs.
    m_crashRecord.setRunning(running);
    logRecordFailure();
}

void MixInserts::logRecordFailure()
{
    if (const auto failure = m_crashRecord.takeFailure())
        m_logger.error(QStringLiteral("plug-in crash record: %1").arg(*failure).toStdString());
}

void MixInserts::refreshInsertFaults()
{
    std::map<QUuid, std::uint32_t> kept;
    QStringList changed;
    for (const MixDestination& destination : m_destinations) {
        for (const InsertSlot& slot : destination.chain.slotList()) {
            const auto unit = loadedUnit(slot.id, destination.id);
            const auto saidBefore = m_reportedFaults.find(slot.id);
            const std::uint32_t said = saidBefore == m_reportedFaults.end() ? 0 : saidBefore->second;
            const std::uint32_t faults = unit ? unit->outputFaults() & kSilencingFaults : 0;
            // Faults already reported are carried over even if the unit no longer shows them, so
            // the mark lasts as long as the slot and a returning fault is not announced again.
            if ((said | faults) != 0)
                kept[slot.id] = said | faults;
            // Only bits not yet reported count: with said 01 and faults 11, fresh is 10 and 11 is
            // kept.
            if (const std::uint32_t fresh = faults & ~said) {
                m_status.sayAbout(
                    destination.id, InsertStatusText::outputSilenced(slot.name, destination.name, fresh));
                if (!changed.contains(destination.id))
                    changed << destination.id;
            }
        }
    }
    // Inserts removed meanwhile are forgotten.
    m_reportedFaults = std::move(kept);
    // Sent after the new faults are stored and the loops are done, so a listener calling
    // insertWarning gets the new mark and may change the chains without disturbing the iteration.
    for (const QString& id : changed)
        emit destinationChanged(id);
}

QString MixInserts::insertWarning(const QUuid& slotID) const
{
    for (const MixDestination& destination : m_destinations) {
        const InsertSlot* slot = findSlot(destination.chain, slotID);
        if (!slot)
            continue;
        // A silenced output outranks the suspicion of having ended a run. That second mark shows
        // only while the insert is bypassed, and an empty text means no warning.
        if (const auto said = m_reportedFaults.find(slotID); said != m_reportedFaults.end())
            return InsertStatusText::silencedMark(said->second);
        if (slot->isBypassed && m_crashRecord.isSuspect(slot->componentFormat, slot->componentID))
            return InsertStatusText::endedRunMark();
        return {};
    }
    return {};
}

void MixInserts::endCleanly()
{
    // Cleared first, so a later noteRunningPlugins cannot list an unfinished load again.
    m_loadingPlugin.reset();
    m_crashRecord.endCleanly();
}

} // namespace olbrix
