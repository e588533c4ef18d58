#include "ui/tools/CaptureTimecode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace olbrix {

QString captureTimecode(double seconds)
{
    // A negative or non-finite time (never produced by a recording) reads as zero.
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds) : 0.0;
    const auto s = static_cast<std::int64_t>(std::min(whole, 9.0e15));
    const auto pad = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return pad(s / 3600) + QLatin1Char(':') + pad((s % 3600) / 60) + QLatin1Char(':') + pad(s % 60);
}

} // namespace olbrix
