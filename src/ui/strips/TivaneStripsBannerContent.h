#pragma once

#include "app/chain/MixChannel.h"
#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace olbrix {

// What the focus banner shows for the sidebar selection. Plain value; the banner draws it.
struct TivaneStripsBannerContent {
    enum class Trailing {
        none, // the selected application or device is gone
        addToMix, // "Add to mix" with `kind` and the name line
        showStrip, // "In the mix — show strip", focusing `channelID`
        outputToggles, // one toggle per destination for `deviceUID`
    };

    QString mark;
    QColor tint;
    QString name;
    QString sub;
    Trailing trailing = Trailing::none;
    SourceKind kind;
    QString channelID;
    QString deviceUID;
    QString deviceName;

    friend bool operator==(const TivaneStripsBannerContent&, const TivaneStripsBannerContent&) = default;
};

// None for the system mix (no banner at all). Applications are looked up among `processes`,
// devices among every device `devices` lists, hidden ones included; the first source of the
// same kind in `channels` decides whether it is already in the mix.
std::optional<TivaneStripsBannerContent> tivaneStripsBanner(const ChannelSelection& selection,
    const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& devices,
    const std::vector<MixChannel>& channels,
    const std::function<QString(const AudioProcessInfo&)>& displayName);

} // namespace olbrix
