/*
 * Converts a linear gain to decibels as 20·log10(gain): 1.0 gives "+0.0 dB", 0.5 gives "-6.0 dB".
 */
#include "ui/list/GainLabel.h"

#include <cmath>

namespace olbrix {

QString gainLabel(float gain)
{
    if (!(gain > 0.001f))
        return QStringLiteral("\u2212\u221E dB");
    const float decibels = 20.0f * std::log10(gain);
    return QString::asprintf("%+.1f dB", static_cast<double>(decibels));
}

} // namespace olbrix
