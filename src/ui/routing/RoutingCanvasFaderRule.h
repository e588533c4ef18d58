#pragma once

// The diagram's linear gain fader (0 to 2, unity at mid travel), apart from its drawing.
namespace olbrix::RoutingCanvasFaderRule {

// The travel of a fader `height` tall: never under 1 point.
double travel(double height, double thumbHeight);
// The part of the travel the gain fills, 0…1: the gain clamped to 0…2 and halved; NaN and
// negatives show as 0.
double shownFraction(double gain);
// The top of the thumb for `gain`.
double thumbTop(double gain, double height, double thumbHeight);
// The gain for a pointer at `y` (the thumb's centre goes there): 2 above the top, 0 below the
// bottom and for NaN.
float gainAt(double y, double height, double thumbHeight);

} // namespace olbrix::RoutingCanvasFaderRule
