#pragma once

#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QString>
#include <functional>

namespace olbrix {

// What the capture and bench windows' pickers list, as the application model offers it: the
// applications a user can pick (in rail order) with their display names, and the input devices.
// Read again whenever the window refreshes its pickers. Main thread only.
struct ToolSourceLists {
    std::function<QList<AudioProcessInfo>()> railProcesses;
    std::function<QString(const AudioProcessInfo&)> displayName;
    std::function<QList<AudioDeviceInfo>()> inputDevices;
};

} // namespace olbrix
