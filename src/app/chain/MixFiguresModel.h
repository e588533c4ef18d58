#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <optional>

namespace olbrix {

// What the running mix measures, as the meter tick last read it: each source's peak, Main's
// latency, cycles lost, and each destination's latency and plug-in delay. Main thread only.
class MixFiguresModel : public QObject {
    Q_OBJECT

public:
    // Each open source's latest linear peak, while engaged.
    virtual const std::map<QString, float>& sourcePeaks() const = 0;
    virtual quint64 underruns() const = 0;
    // Main's latency as the meter tick last read it.
    virtual double latencyMs() const = 0;
    // A destination's latency now (its edge rings, inserts and output); none before its first
    // engage (it has no engine yet) and for an unknown id.
    virtual std::optional<double> destinationLatencyMs(const QString& destinationID) const = 0;
    // The delay the destination's non-bypassed inserts report; 0 without inserts and for an
    // unknown id.
    virtual double pluginDelayMs(const QString& destinationID) const = 0;

signals:
    void sourcePeaksChanged();
    void underrunsChanged(quint64 underruns);
    void latencyMsChanged(double latencyMs);

protected:
    using QObject::QObject;
};

} // namespace olbrix
