#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The diagram's toolbar and status bar texts and choices. Pure functions.
namespace olbrix::RoutingCanvasBarText {

// "1 mix · 0 sources", "2 mixes · 1 source".
QString subtitle(std::size_t destinations, std::size_t sources);
// "0 sources · 1 mixes · 0 outputs": always plural; outputs are the distinct UIDs stored that are
// present (`presentOutputUIDs`): one that went plays nothing.
QString counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentOutputUIDs);
// "· 12.3 ms to your speakers" while engaged with a latency above 0 and Main heard on an output;
// none otherwise (Main going nowhere reaches no speakers, whatever its rings delay).
std::optional<QString> latency(bool engaged, bool mainGoesNowhere, double latencyMs);

// What Record captures for the sidebar selection; none (no button) for an output device.
std::optional<SourceKind> recordSource(const ChannelSelection& selection);

// One entry of the "Add Source" menu: a source to add (with its name), a divider, or "New Send…".
struct AddItem {
    enum class Kind { source, divider, newSend };
    Kind kind = Kind::divider;
    QString title;
    SourceKind source;
    friend bool operator==(const AddItem&, const AddItem&) = default;
};

// "System Mix"; the applications (by display name) and input devices, each group after a divider
// when not empty; a divider and "New Send…".
QList<AddItem> addItems(const QList<AudioProcessInfo>& processes,
    const std::function<QString(const AudioProcessInfo&)>& displayName, const QList<AudioDeviceInfo>& inputs);

} // namespace olbrix::RoutingCanvasBarText
