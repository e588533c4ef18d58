#pragma once

#include <QColor>
#include <QString>

// The strips console's one gain law: a source's linear gain shown and set on a dB scale from
// −60 to +6 dB, shared by the strip fader and the inspector slider.
namespace olbrix::TivaneStripsGain {

// 20·log10(g) in dB; −∞ at or below the silence floor (`FigureText::kSilentGain`, −80 dB), for
// negatives and for NaN.
double level(float gain);
// 0…1: −60 dB and below (and −∞) at 0, +6 dB and above at 1, unity at 60/66.
double position(float gain);
// The gain at a fader position: 0 (silence) at or below 0 and for NaN, 10^(6/20) at 1 and above;
// every position above 0 gives at least 0.001, so the law jumps at the bottom.
float gain(double position);
// The gain column: warn above unity, else the strip's tint.
QColor columnColour(float gain, const QColor& tint);

// Points of fader travel that span the whole scale.
inline constexpr double kTravel = 62.0;
// Where a drag has taken the fader: its origin raised by the upward travel (screen y grows down).
inline double draggedPosition(double origin, double dy)
{
    return origin - dy / kTravel;
}

} // namespace olbrix::TivaneStripsGain
