#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

// The texts of a source strip, from the channel and the lists the application publishes.
namespace olbrix::TivaneStripsSourceLabels {

// "APP", "HW" or "SYS".
QString kindText(const SourceKind& kind);
// "→" and the number of destinations fed, or "⌀" when none.
QString routeText(qsizetype routedCount);
QColor routeColour(qsizetype routedCount);
// The IN row: "pid N" of a listed application, else "app tap"; a listed input device's channel
// summary, else "hardware in"; "system mix".
QString inputLabel(
    const SourceKind& kind, const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& devices);
// The OUT row: "unrouted", the first fed destination's name (in the mix's order), or that name,
// " +" and how many more.
QString outputLabel(const QSet<QString>& routedIDs, const std::vector<MixDestination>& destinations);
// Under the name: "app tap · stereo", "every app · no driver", or a listed input device's
// transport in lower case, else "hardware in".
QString subLabel(const SourceKind& kind, const QList<AudioDeviceInfo>& devices);

} // namespace olbrix::TivaneStripsSourceLabels
