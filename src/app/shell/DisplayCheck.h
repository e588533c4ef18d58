#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace olbrix {

// Whether the window system Qt will pick for this launch can run: Qt aborts the process, with a
// message of its own, when the platform it picks finds no display. Decided from the command line
// (`-platform name`) and the environment (`QT_QPA_PLATFORM`, `DISPLAY`, `WAYLAND_DISPLAY`), read
// through `variable` (empty when unset), before any application object exists. Pure.
//
// Returns the line to tell the user when no platform can run; none when one can, or when it
// cannot be told (a display named that may not answer is left to Qt).
std::optional<QString> missingDisplay(
    const QStringList& arguments, const std::function<QString(const char*)>& variable);

} // namespace olbrix
