#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// How the mix follows what comes and goes on the audio server: outputs unplugged and plugged in
// again, programs that quit and start again. Pure rules; the mix controller applies them.
namespace olbrix::MixPresence {

// The chosen outputs a destination can play to now: those present, each once, in selection order.
QStringList playableOutputs(const QStringList& chosen, const QSet<QString>& presentUIDs);

// Outputs were chosen and none of them is present: the destination has lost its outputs (a
// destination with none chosen has lost nothing: it goes nowhere by the user's choice). It goes
// nowhere either way, as `MixHealth::goesNowhere` tells.
bool hasLostOutputs(const QStringList& chosen, const QSet<QString>& presentUIDs);

// Whether a source may be tapped while engaged: not while every destination it feeds goes nowhere
// (its outputs unplugged, or none chosen), for its programs would then be silent everywhere. Ids of
// destinations that do not exist are not counted; a source that feeds none is left as it is.
bool mayTake(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentUIDs);

// The process an application source follows: its own while it is listed; else the first listed
// process of the same application (`identity`, its bundle id) that plays, that no other source
// follows (`taken`) and that is not `ownProcess`. One that does not play is never taken: it may only
// record, and a source is what a program plays. None when there is no such process or no identity.
std::optional<std::uint32_t> followedProcess(std::uint32_t current, const QString& identity,
    const QList<AudioProcessInfo>& processes, const QSet<std::uint32_t>& taken,
    std::optional<std::uint32_t> ownProcess = std::nullopt);

// "Sink A", "Sink A and Sink B", "Sink A, Sink B and Sink C".
QString joinedNames(const QStringList& names);

} // namespace olbrix::MixPresence
