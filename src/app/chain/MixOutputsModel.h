#pragma once

#include "app/chain/MixDestination.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace olbrix {

// The mix's destinations (Main and the sends) as a view sees them: where each plays, its clock,
// drift flags and delay pads, whether it is heard anywhere now, and the operations on them; what a
// user should know of an operation goes to the run's status line. Each destination's inserts are
// part of its value (`MixDestination::chain`). Main thread only.
class MixOutputsModel : public QObject {
    Q_OBJECT

public:
    using Destination = MixDestination;

    virtual const std::vector<Destination>& destinations() const = 0;
    virtual std::optional<Destination> destination(const QString& id) const = 0;
    virtual std::vector<Destination> sends() const = 0;
    virtual QString outputSummary(const QString& destinationID) const = 0;
    // The destination's chosen outputs that are present now.
    virtual QStringList presentOutputs(const QString& destinationID) const = 0;
    virtual bool isDriftEnabled(const QString& uid, const QString& destinationID) const = 0;
    // No chosen output of the destination is present now (or none is chosen).
    virtual bool goesNowhere(const QString& destinationID) const = 0;
    // Every fed destination goes nowhere.
    virtual bool playsNowhere() const = 0;

    virtual void addSend() = 0;
    virtual void removeSend(const QString& id) = 0;
    virtual void renameSend(const QString& id, const QString& name) = 0;
    virtual void setOutputs(const QStringList& uids, const QString& destinationID) = 0;
    virtual void setPreferredClock(const std::optional<QString>& uid, const QString& destinationID) = 0;
    virtual void setDriftEnabled(bool on, const QString& uid, const QString& destinationID) = 0;
    virtual void setOutputDelayMs(double milliseconds, const QString& uid, const QString& destinationID) = 0;

signals:
    // Destinations came or went, or one was renamed.
    void destinationsChanged();
    // One destination's inserts (or what they warn of), outputs, clock, drift flags, delay pads or
    // the sources feeding it changed, and nothing else: a view updates what shows that
    // destination, and what reads where the mix plays. `destinationsChanged` is not emitted for it.
    void destinationChanged(const QString& destinationID);
    // What `goesNowhere` (or a source's `isRunning`) answers changed.
    void presenceChanged();

protected:
    using QObject::QObject;
};

} // namespace olbrix
