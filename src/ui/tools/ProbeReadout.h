#pragma once

#include <QString>
#include <cstdint>

// The bench window's read-outs. Pure.
namespace olbrix::ProbeReadout {

// "%.1f ms" while the bench runs, else an em dash.
QString latencyText(bool isRunning, double latencyMs);
// Orange at or over the pass mark, or when not a number; decided on the unrounded value.
bool latencyIsOrange(double latencyMs);
// "%.2f".
QString peakText(float peak);
// "%llu".
QString underrunsText(std::uint64_t underruns);

} // namespace olbrix::ProbeReadout
