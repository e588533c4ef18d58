#pragma once

#include "core/OutputRoute.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace olbrix::OutputRouting {

// `selected` in the destination's order; repeats count once. `preferredMain` (a chosen clock
// master or the system default output) becomes the clock device when it is among them.
OutputRoute route(const QStringList& selected, const std::optional<QString>& preferredMain);

// Every aggregate member but the clock device is drift-compensated.
QStringList driftCompensated(const OutputRoute& route);

} // namespace olbrix::OutputRouting
