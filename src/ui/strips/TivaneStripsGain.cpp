/*
 * Converts between linear gain, decibels and fader position, with `position` and `gain` using the
 * same floor and span so that they stay inverse within the scale.
 */
#include "ui/strips/TivaneStripsGain.h"

#include "app/view/FigureText.h"
#include "ui/palettes/Tivane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olbrix::TivaneStripsGain {

namespace {
constexpr double kFloorDB = -60.0;
constexpr double kSpanDB = 66.0;
} // namespace

double level(float gain)
{
    // The negated comparison also catches NaN, which `gain <= kSilentGain` would let through.
    if (!(gain > FigureText::kSilentGain))
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(static_cast<double>(gain));
}

double position(float gain)
{
    const double decibels = level(gain);
    if (!std::isfinite(decibels))
        return 0.0;
    // A gain of 0.5 is about -6.02 dB, so (-6.02 + 60) / 66 gives about 0.82.
    return std::clamp((decibels - kFloorDB) / kSpanDB, 0.0, 1.0);
}

float gain(double position)
{
    if (!(position > 0.0))
        return 0.0f;
    if (position >= 1.0)
        return static_cast<float>(std::pow(10.0, 6.0 / 20.0));
    return static_cast<float>(std::pow(10.0, (kSpanDB * position + kFloorDB) / 20.0));
}

QColor columnColour(float gain, const QColor& tint)
{
    return level(gain) > 0.0 ? Tivane::warn : tint;
}

} // namespace olbrix::TivaneStripsGain
