#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "ui/strips/TivaneStripsID.h"

#include <QList>
#include <vector>

namespace olbrix {

// The strip the sidebar selection points at, or `current` when it points at none: an
// application's or input's first source strip; the first destination playing to an output
// device (looked up among every device, hidden ones included); Main for the system mix, even
// when the system mix is a source.
TivaneStripsID syncFocus(const ChannelSelection& selection, const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& devices,
    const TivaneStripsID& current);

} // namespace olbrix
