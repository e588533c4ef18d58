#include "ui/list/LatencyReadout.h"

namespace olbrix {

std::optional<LatencyReadout> latencyReadout(double seconds, const QLocale& locale)
{
    const double ms = seconds * 1000.0;
    if (!(ms > 0))
        return std::nullopt;
    return LatencyReadout { QStringLiteral("Latency ") + locale.toString(ms, 'f', 1) + QStringLiteral(" ms"),
        ms >= LatencyReadout::kPassMarkMs };
}

} // namespace olbrix
