#pragma once

#include <QString>

namespace olbrix {
class MixFiguresModel;
class MixOutputsModel;
}

// The mix's figures as every style shows them, one definition each. Two different figures: the
// latency of a destination (what a listener hears after the source would have played: the edge
// rings' delay, the inserts' and the output's), shown as a bare time or "latency"; and the delay
// its inserts report themselves, the plug-in delay, shown wherever a style says "PDC" or "Plug-in
// delay". Read from the mix at the moment they are shown. Main thread only.
namespace olbrix::MixFigures {

// 0 before the destination's first engage (it has no engine yet) and for an unknown id.
double latencyMs(const MixFiguresModel& figures, const QString& destinationID);
// The non-bypassed inserts' own delay; 0 without inserts and for an unknown id.
double pluginDelayMs(const MixFiguresModel& figures, const QString& destinationID);
// The largest plug-in delay of any destination: the whole mix's PDC.
double largestPluginDelayMs(const MixOutputsModel& outputs, const MixFiguresModel& figures);

} // namespace olbrix::MixFigures
