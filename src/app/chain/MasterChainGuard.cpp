// Plug-ins that may end the run (the crash record) and plug-ins whose output was silenced.
#include "app/chain/InsertStatusText.h"
#include "app/chain/MasterChainController.h"
#include "platform/au/AudioUnit.h"
#include "platform/au/OutputFault.h"

namespace olbrix {

namespace {
// What silences a block, as the window says it; a flushed subnormal is no news to the user.
constexpr std::uint32_t kSilencingFaults = au::kOutputFaultNonFinite | au::kOutputFaultRunaway;

QStringList pluginNames(const std::vector<RecordedPlugin>& plugins)
{
    QStringList names;
    // A plug-in recorded without a name appears under its id, so the sentence has no blank in it.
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
} // namespace

void MasterChainController::reportEndedRun()
{
    // Taking the ended run can itself fail, so the failure is logged before the early return; an
    // empty list would otherwise hide it.
    const std::vector<RecordedPlugin> ended = m_crashRecord.takeEndedRun();
    logRecordFailure();
    if (ended.empty())
        return;
    const QString text = InsertStatusText::endedWhileRunning(pluginNames(ended));
    // The log line adds format and id to the sentence the user sees. Both values go into one arg
    // call, so a "%2" inside a plug-in's name is not taken for a placeholder.
    m_logger.error(QStringLiteral("%1 (%2)").arg(text, identities(ended)).toStdString());
    setStatusLine(text);
}

// Rebuilds the whole list on each call instead of adding to the last one, so it has to be called
// again whenever the engaged state, the chains or the load in progress change. A plug-in being
// loaded counts even while disengaged. One used with the same format, id and name in both Main and
// a send is listed once.
void MasterChainController::noteRunningPlugins(bool engaged)
{
    std::vector<RecordedPlugin> running;
    if (m_loadingPlugin)
        running.push_back(*m_loadingPlugin);
    if (engaged) {
        for (const Destination& destination : m_destinations) {
            for (const InsertSlot& slot : destination.chain.slotList()) {
                const RecordedPlugin plugin { slot.componentFormat, slot.componentID, slot.name };
                // Built-in effects are OLBRIX's own code; a bypassed insert is never run.
                if (slot.componentFormat != EffectFormat::builtin && !slot.isBypassed
                    && std::find(running.begin(), running.end(), plugin) == running.end())
                    running.push_back(plugin);
            }
        }
    }
    m_crashRecord.setRunning(running);
    logRecordFailure();
}

void MasterChainController::logRecordFailure()
{
    if (const auto failure = m_crashRecord.takeFailure())
        m_logger.error(QStringLiteral("plug-in crash record: %1").arg(*failure).toStdString());
}

void MasterChainController::refreshInsertFaults()
{
    // Built afresh from the slots that exist now. An entry is stored only when it has a bit set,
    // so finding one is enough for insertWarning to show the silenced mark.
    std::map<QUuid, std::uint32_t> kept;
    QStringList changed;
    for (const Destination& destination : m_destinations) {
        for (const InsertSlot& slot : destination.chain.slotList()) {
            const auto unit = loadedUnit(slot.id, destination.id);
            const auto saidBefore = m_reportedFaults.find(slot.id);
            const std::uint32_t said = saidBefore == m_reportedFaults.end() ? 0 : saidBefore->second;
            const std::uint32_t faults = unit ? unit->outputFaults() & kSilencingFaults : 0;
            if ((said | faults) != 0)
                kept[slot.id] = said | faults;
            // Only bits not yet reported make news. If non-finite was said before and the unit now
            // shows non-finite and runaway, fresh is runaway alone; on the next tick it is zero.
            // Bits stay in the record even if the unit stops showing them.
            if (const std::uint32_t fresh = faults & ~said) {
                reportAbout(
                    destination.id, InsertStatusText::outputSilenced(slot.name, destination.name, fresh));
                if (!changed.contains(destination.id))
                    changed << destination.id;
            }
        }
    }
    // Inserts removed meanwhile are forgotten.
    m_reportedFaults = std::move(kept);
    // Sent after the new record is in place, so a view that calls insertWarning in response gets
    // the new mark, and once per destination however many of its inserts changed.
    for (const QString& id : changed)
        emit destinationChanged(id);
}

QString MasterChainController::insertWarning(const QUuid& slotID) const
{
    for (const Destination& destination : m_destinations) {
        for (const InsertSlot& slot : destination.chain.slotList()) {
            if (slot.id != slotID)
                continue;
            // Silencing is checked first and so wins over the ended-run mark, which needs the
            // insert to be both bypassed and suspected. A slot found in no chain gives an empty
            // string, even if its faults are still recorded.
            if (const auto said = m_reportedFaults.find(slotID); said != m_reportedFaults.end())
                return InsertStatusText::silencedMark(said->second);
            if (slot.isBypassed && m_crashRecord.isSuspect(slot.componentFormat, slot.componentID))
                return InsertStatusText::endedRunMark();
            return {};
        }
    }
    return {};
}

} // namespace olbrix
