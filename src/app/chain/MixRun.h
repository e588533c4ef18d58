#pragma once

#include "app/chain/CountLogPace.h"
#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "app/chain/SilentOutputs.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <map>
#include <vector>

namespace olbrix {

class MixInserts;
class MixSourceSessions;
class MixStatusLine;
class RoutingEngine;

// A run of the engaged mix and its health: whether it is engaged, the meter tick that reads its
// figures (Main's latency, underruns, short reads, the sources' peaks), the inserts whose output
// was silenced and the outputs that play nothing while it plays. The controller owns it; what it
// is handed outlives it. Main thread only.
class MixRun final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMeterIntervalMs = 250;

    MixRun(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
        RoutingEngine& routing, MixSourceSessions& sessions, MixInserts& inserts, MixStatusLine& status);

    bool isEngaged() const { return m_isEngaged; }
    double latencyMs() const { return m_latencyMs; }
    quint64 underruns() const { return m_underruns; }
    quint64 shortReadFrames() const { return m_shortReadFrames; }
    quint64 silentOutputCount() const { return m_silentOutputs.count(); }
    const std::map<QString, float>& sourcePeaks() const { return m_sourcePeaks; }
    // Engaged, and the destination's output played nothing for a while.
    bool isSilent(const QString& destinationID) const;
    bool isMeterTimerActive() const { return m_meterTimer && m_meterTimer->isActive(); }

    // The run begins: engaged, its figures from zero and the meter ticking.
    void begin();
    // The run ends: the meter stops and the peaks go.
    void end();
    // One meter tick; does nothing while disengaged.
    void refreshMeters();

signals:
    void isEngagedChanged(bool engaged);
    void latencyMsChanged(double latencyMs);
    void underrunsChanged(quint64 underruns);
    void shortReadFramesChanged(quint64 frames);
    void sourcePeaksChanged();
    void destinationChanged(const QString& destinationID);

private:
    void setEngaged(bool engaged);
    void setLatencyMs(double value);
    void setUnderruns(quint64 value);
    void setShortReadFrames(quint64 value);
    void setSourcePeaks(std::map<QString, float> peaks);
    void stopMeterTimer();
    // Counts, logs and says each output that plays nothing while the mix plays.
    void refreshSilentOutputs();

    const std::vector<MixChannel>& m_channels;
    const std::vector<MixDestination>& m_destinations;
    RoutingEngine& m_routing;
    MixSourceSessions& m_sessions;
    MixInserts& m_inserts;
    MixStatusLine& m_status;
    oslog::Logger m_logger;
    bool m_isEngaged = false;
    double m_latencyMs = 0;
    quint64 m_underruns = 0;
    quint64 m_shortReadFrames = 0;
    CountLogPace m_underrunLog;
    CountLogPace m_shortReadLog;
    SilentOutputs m_silentOutputs;
    std::map<QString, float> m_sourcePeaks;
    QPointer<QTimer> m_meterTimer;
};

} // namespace olbrix
