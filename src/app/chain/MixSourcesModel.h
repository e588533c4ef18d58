#pragma once

#include "app/chain/MixChannel.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

// The mix's sources as a view sees them: each with its gain and routes, whether its program or
// device is there now, and the operations on them; what a user should know of an operation goes to
// the run's status line. Signals name what changed. Main thread only.
class MixSourcesModel : public QObject {
    Q_OBJECT

public:
    // Mute keeps the gain a source had; unmute gives it back and says whether it stays kept.
    enum class KeptGain { keep, forget };

    virtual const std::vector<MixChannel>& channels() const = 0;
    // Whether the source is in the mix (one that followed its application to this process counts).
    virtual bool hasSource(const SourceKind& kind) const = 0;
    virtual bool isRouted(const QString& sourceID, const QString& destinationID) const = 0;
    virtual std::optional<float> gainBeforeMute(const QString& sourceID) const = 0;
    // False while the source's program is not running or its input device is unplugged.
    virtual bool isRunning(const QString& sourceID) const = 0;

    virtual void addChannel(const SourceKind& kind, const QString& name) = 0;
    virtual void removeChannel(const QString& id) = 0;
    virtual void toggleRoute(const QString& sourceID, const QString& destinationID) = 0;
    virtual void setGain(const QString& sourceID, float gain) = 0;
    virtual void mute(const QString& sourceID) = 0;
    virtual void unmute(const QString& sourceID, KeptGain kept = KeptGain::keep) = 0;

signals:
    // Sources came or went, or a source's name or kind changed.
    void channelsChanged();
    // One source's gain (a fader step, a mute) or routes changed, and nothing else: a view updates
    // what shows that source alone. `channelsChanged` is not emitted for it; a route toggled names
    // its destination too (`MixOutputsModel::destinationChanged`).
    void sourceChanged(const QString& sourceID);
    // What `isRunning` (or a destination's `goesNowhere`) answers changed.
    void presenceChanged();

protected:
    using QObject::QObject;
};

} // namespace olbrix
