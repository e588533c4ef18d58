/*
 * Formats the probe's figures and judges latency against the pass mark.
 */
#include "ui/tools/ProbeReadout.h"

#include "app/view/FigureText.h"

namespace olbrix::ProbeReadout {

QString latencyText(bool isRunning, double latencyMs)
{
    if (!isRunning)
        return QStringLiteral("—");
    return FigureText::milliseconds(latencyMs);
}

bool latencyIsOrange(double latencyMs)
{
    // Negated instead of `>=` so that NaN also counts as orange, as does the mark itself.
    return !(latencyMs < FigureText::kLatencyPassMarkMs);
}

QString peakText(float peak)
{
    return FigureText::peak(peak);
}

QString underrunsText(std::uint64_t underruns)
{
    return QString::number(static_cast<qulonglong>(underruns));
}

} // namespace olbrix::ProbeReadout
