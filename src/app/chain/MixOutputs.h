#pragma once

#include "app/chain/MixDestination.h"
#include "app/chain/MixWorldPlan.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace olbrix {

class MixStatusLine;
class RoutingEngine;

// The outputs of the mix's destinations: the outputs each plays to, its clock master, drift flags
// and delay pads, and, while engaged, what each was last started on. It starts and stops the
// destinations in the routing engine, which plays one output direct and several through an
// aggregate. The controller owns it; the destinations, the routing engine and the status line
// outlive it. Main thread only.
class MixOutputs final : public QObject {
    Q_OBJECT

public:
    // The output devices present now; none while no world is followed: every chosen one counts.
    using Present = std::optional<QSet<QString>>;
    // The name the window shows for a device, by UID.
    using DeviceName = std::function<QString(const QString& uid)>;

    static constexpr double kMaxDelayPadMs = 500;

    MixOutputs(std::vector<MixDestination>& destinations, RoutingEngine& routing, MixStatusLine& status,
        DeviceName deviceName);

    // The values. Each edit says `destinationChanged` when it changed one; false when there is
    // nothing to apply (an unknown destination, an output it does not play to).
    bool choose(const QStringList& uids, const QString& destinationID);
    bool setPreferredClock(const std::optional<QString>& uid, const QString& destinationID);
    bool setDriftEnabled(bool on, const QString& uid, const QString& destinationID);
    bool isDriftEnabled(const QString& uid, const QString& destinationID) const;
    // Limited to 0–500 ms and said in the status line; NaN changes nothing.
    void setDelayMs(double milliseconds, const QString& uid, const QString& destinationID);
    // What a destination plays, in words (`playing`: its chosen outputs present now).
    QString summary(const MixDestination& destination, const QStringList& playing) const;

    // Pushes what `destination` plays to (the chosen outputs present now, all chosen ones when none
    // is), its clock and drift flags to the routing engine.
    void push(const MixDestination& destination, const Present& present);
    // Stops an engaged destination and starts it on its present outputs; throws the start's failure.
    void start(const MixDestination& destination, const Present& present);
    // As `start`; a failure leaves it stopped, is said in the status line and answers false.
    bool restart(const MixDestination& destination, const Present& present);
    struct Started {
        bool any = false;
        // Each failed start, in words.
        QStringList failures;
    };
    // At engage: gives every destination an engine, readied by `prepare`, and starts those with
    // outputs.
    Started startAll(const Present& present, const std::function<void(const QString& id)>& prepare);
    // Applies what following the world planned for one destination; what it does now, in words.
    QString follow(const MixWorldPlan::OutputChange& change, const Present& present);
    // Stops every destination; nothing plays.
    void stopAll();
    // A destination removed.
    void forget(const QString& destinationID);
    const std::map<QString, QStringList>& playing() const { return m_playing; }
    const std::map<QString, QString>& playingClock() const { return m_playingClock; }

    // What failed, in words, naming an output by the name the window shows.
    QString failureText(const std::exception& error) const;

signals:
    void destinationChanged(const QString& destinationID);

private:
    MixDestination* find(const QString& id);
    const MixDestination* find(const QString& id) const;
    // What a destination's engine is given to play to: the chosen outputs present now (all chosen
    // ones when none is present, so that starting says which is missing).
    static QStringList toPlay(const MixDestination& destination, const Present& present);
    void pushOutputs(const MixDestination& destination, const QStringList& outputs);

    std::vector<MixDestination>& m_destinations;
    RoutingEngine& m_routing;
    MixStatusLine& m_status;
    DeviceName m_deviceName;
    oslog::Logger m_logger;
    // While engaged: the outputs each destination was last started on (empty: stopped), and the
    // clock device of those that play through an aggregate.
    std::map<QString, QStringList> m_playing;
    std::map<QString, QString> m_playingClock;
};

} // namespace olbrix
