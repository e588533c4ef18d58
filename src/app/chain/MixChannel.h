#pragma once

#include "core/SourceKind.h"

#include <QSet>
#include <QString>

namespace olbrix {

// One source of the mix: what is tapped, its gain and the destinations it feeds. A plain value;
// the mix controller owns the list.
struct MixChannel {
    QString id;
    QString name;
    SourceKind kind;
    // Linear; not limited to any range.
    float gain = 1.0f;
    QSet<QString> destinationIDs;

    // At or below this gain a source is silent: muted, whether by a mute button or a fader.
    static constexpr float kMutedGain = 0.0001f;
    bool isMuted() const { return !(gain > kMutedGain); }

    // "sys", "app." or "dev." followed by the object id in decimal.
    static QString idFor(const SourceKind& kind);

    friend bool operator==(const MixChannel&, const MixChannel&) = default;
};

} // namespace olbrix
