#pragma once

#include "app/chain/MixDestination.h"
#include "app/chain/PluginCrashRecord.h"
#include "audio/AudioUnitHost.h"
#include "audio/MasterChainEngine.h"
#include "core/AudioUnitDescriptor.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

class MixStatusLine;
class RoutingEngine;

// The insert chains of the mix's destinations: the units loaded for their slots, loading a
// plug-in (one load or recall at a time), editors, removal, order and bypass; the crash record of
// the plug-ins that may run, and the inserts whose output the guard silenced. The chains
// themselves are the destinations' values. The controller owns it; the destinations, the routing
// engine and the status line outlive it. Main thread only.
class MixInserts final : public QObject {
    Q_OBJECT

public:
    using Unit = MasterChainEngine::Unit;
    // Whether the mix is engaged now.
    using Engaged = std::function<bool()>;

    static constexpr double kPluginLoadTimeoutSeconds = 15;

    MixInserts(std::vector<MixDestination>& destinations, RoutingEngine& routing, MixStatusLine& status,
        Engaged engaged);

    // Loading returns at once and reports in the status line.
    void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID);
    void openEditor(const QUuid& slotID, const QString& destinationID);
    void removeSlot(const QUuid& slotID, const QString& destinationID);
    // List-move convention: `to` counts positions before the move.
    void moveSlot(int from, int to, const QString& destinationID);
    void toggleBypass(const QUuid& slotID, const QString& destinationID);
    std::shared_ptr<au::AudioUnit> loadedUnit(const QUuid& slotID, const QString& destinationID) const;
    double pluginDelayMs(const QString& destinationID) const;
    QString insertWarning(const QUuid& slotID) const;

    // A load or recall is in flight.
    bool isBusy() const { return m_isBusy; }
    void setBusy(bool busy);
    // The plug-in a load or recall runs now (built-in effects are not recorded), until cleared.
    void setLoading(const QString& format, const QString& id, const QString& name);
    void clearLoading() { m_loadingPlugin.reset(); }
    bool isSuspect(const QString& format, const QString& id) const
    {
        return m_crashRecord.isSuspect(format, id);
    }
    // A recalled chain replaces the destination's as a whole, with its units.
    void replaceChain(const QString& destinationID, const InsertChain& chain, std::map<QUuid, Unit> units);
    // A destination removed: its editors close and its units go.
    void forget(const QString& destinationID);

    // Hands the destination's engine, when it has one, its units in chain order.
    void handUnits(const QString& destinationID);
    // Lists the plug-ins that may run now, then hands the units.
    void pushUnits(const QString& destinationID);

    // At start: names the plug-ins that were running when the last run ended without quitting.
    void reportEndedRun();
    // Lists in the crash record the plug-ins that may run now: the one being loaded, and while
    // `engaged` every insert that is not built in and not bypassed. Before anything runs them.
    void noteRunningPlugins(bool engaged);
    void noteRunningPlugins() { noteRunningPlugins(m_engaged()); }
    // Says which inserts' output the guard silenced since the last look (each meter tick).
    void refreshInsertFaults();
    // Releases every unit; after the engines went, the run ends cleanly for the crash record.
    void releaseUnits() { m_loadedUnits.clear(); }
    void endCleanly();

signals:
    void destinationChanged(const QString& destinationID);
    void isBusyChanged(bool busy);

private:
    MixDestination* find(const QString& id);
    const MixDestination* find(const QString& id) const;
    std::vector<Unit> orderedUnits(const QString& destinationID) const;
    void finishLoad(
        const AudioUnitDescriptor& descriptor, const QString& destinationID, AudioUnitHost::Result result);
    void logRecordFailure();

    std::vector<MixDestination>& m_destinations;
    RoutingEngine& m_routing;
    MixStatusLine& m_status;
    Engaged m_engaged;
    oslog::Logger m_logger;
    bool m_isBusy = false;
    // Insert units per destination, by slot id.
    std::map<QString, std::map<QUuid, Unit>> m_loadedUnits;
    PluginCrashRecord m_crashRecord;
    // The plug-in being loaded (by hand or by a recall), while it loads.
    std::optional<RecordedPlugin> m_loadingPlugin;
    // Per insert: the au::OutputFault bits already said.
    std::map<QUuid, std::uint32_t> m_reportedFaults;
};

} // namespace olbrix
