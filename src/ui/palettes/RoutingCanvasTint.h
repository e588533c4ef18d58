#pragma once

#include <QColor>

// The routing diagram's own colours beside `Native`: the system-mix source kind, the input-device
// kind (also the warning look of an unset pill or loose handle, and of the phone-speaker hint),
// and output device cards. Opaque sRGB colours, fixed.
namespace olbrix::RoutingCanvasTint {

inline const QColor systemMix { 94, 92, 230 };
inline const QColor input { 255, 149, 0 };
inline const QColor device { 142, 142, 147 };

} // namespace olbrix::RoutingCanvasTint
