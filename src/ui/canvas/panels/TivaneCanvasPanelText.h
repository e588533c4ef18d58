#pragma once

#include "core/OutputRoute.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace olbrix {

struct MixDestination;

// The inspector panels' texts and small decisions, as plain functions. Pure; main thread.
namespace TivaneCanvasPanelText {

// "RACK — 0 INSERTS", "RACK — 1 INSERT".
QString rackTitle(int inserts);
// A zero-based slot index as the one-based "01".
QString slot(int index);
// "3 inserts" (no singular).
QString inserts(int count);
// A delay pad as "400 ms".
QString pad(double milliseconds);
// "direct", "aggregate + 2", "silent".
QString routeLabel(const OutputRoute& route);

// `uids` with its first `uid` taken out, or with `uid` appended when it holds none.
QStringList toggled(QStringList uids, const QString& uid);

// The destination whose live-sync controls an output panel shows: Main when it plays to `uid`,
// else the first that does; none when nothing plays to it.
std::optional<std::size_t> feedingDestination(
    const std::vector<MixDestination>& destinations, const QString& uid);

// The device a destination's aggregate is built around: its clock master, else the first of its
// outputs that is the system default (asked anew for each), else its first output.
std::optional<QString> clockGuess(
    const MixDestination& destination, const std::function<std::optional<QString>()>& defaultOutputUID);

// The level bar's filled share of its width (0…1) and whether it shows the alarm colour.
double barShare(double peak);
bool barAlarms(double peak);

} // namespace TivaneCanvasPanelText

} // namespace olbrix
