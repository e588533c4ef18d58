/*
 * Turns seconds into the latency text and its pass-mark flag.
 */
#include "ui/list/LatencyReadout.h"

#include "app/view/FigureText.h"

namespace olbrix {

std::optional<LatencyReadout> latencyReadout(double seconds, const QLocale& locale)
{
    const double ms = seconds * 1000.0;
    // Written as a negation because NaN fails every comparison and must also give none.
    if (!(ms > 0))
        return std::nullopt;
    return LatencyReadout { QStringLiteral("Latency ") + FigureText::milliseconds(ms, locale),
        ms >= FigureText::kLatencyPassMarkMs };
}

} // namespace olbrix
