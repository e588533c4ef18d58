#pragma once

#include "app/chain/MixChannel.h"
#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasFocus.h"

#include <QList>
#include <optional>
#include <vector>

namespace olbrix {

// The focus the sidebar selection asks for; always one. An application or input: its first
// source, else pending; the system mix: its source, else Main; an output device: the first
// device of every device (hidden ones included) with that id, else Main.
RoutingCanvasFocus routingCanvasSyncFocus(const ChannelSelection& selection,
    const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& devices);

// The first source of `kind`, as the focus on it; none when no source has that kind.
std::optional<RoutingCanvasFocus> routingCanvasSourceFocus(
    const SourceKind& kind, const std::vector<MixChannel>& channels);

} // namespace olbrix
