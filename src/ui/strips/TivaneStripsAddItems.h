#pragma once

#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace olbrix {

// One entry of the add tile's menu.
struct TivaneStripsAddItem {
    enum class Kind { systemMix, divider, app, input, addSend };
    Kind kind = Kind::divider;
    QString title;
    // The process object id of an application, the device id of an input.
    std::uint32_t id = 0;
    friend bool operator==(const TivaneStripsAddItem&, const TivaneStripsAddItem&) = default;
};

// "System Mix", a divider, the applications, a divider, the input devices, a divider, "Add Send".
// Nothing is left out or disabled (adding a source already in the mix changes nothing), and an
// empty list leaves its two dividers side by side. `appTitles` holds the applications' display
// names, in the order of `apps`.
std::vector<TivaneStripsAddItem> tivaneStripsAddItems(
    const QList<AudioProcessInfo>& apps, const QStringList& appTitles, const QList<AudioDeviceInfo>& inputs);

} // namespace olbrix
