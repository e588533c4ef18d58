#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QObject>
#include <QString>
#include <QUuid>

namespace olbrix {

// Loading, editing and ordering a destination's inserts, as a view does it. The inserts themselves
// are part of their destination's value, and change with it (`MixOutputsModel`). Loading is
// asynchronous and one at a time: `isBusy` while a load or a preset's recall is in flight.
// Main thread only.
class MixInsertsModel : public QObject {
    Q_OBJECT

public:
    virtual bool isBusy() const = 0;
    // What the insert's row or tile says of it besides its name: why its plug-in's output is
    // silenced, or why a recall loaded it bypassed. Empty when nothing is wrong, and for an unknown id.
    virtual QString insertWarning(const QUuid& slotID) const = 0;

    virtual void addPlugin(const AudioUnitDescriptor& descriptor, const QString& destinationID) = 0;
    virtual void openEditor(const QUuid& slotID, const QString& destinationID) = 0;
    virtual void removeSlot(const QUuid& slotID, const QString& destinationID) = 0;
    // List-move convention: `to` counts positions before the move.
    virtual void moveSlot(int from, int to, const QString& destinationID) = 0;
    virtual void toggleBypass(const QUuid& slotID, const QString& destinationID) = 0;

signals:
    void isBusyChanged(bool busy);

protected:
    using QObject::QObject;
};

} // namespace olbrix
