#pragma once

#include <QColor>

// A palette close to the desktop's usual system colours: the routing diagram, and the strip
// console's plug-in rows. Opaque sRGB colours, fixed.
namespace olbrix::Native {

inline const QColor accent { 10, 132, 255 };
inline const QColor accentDeep { 0, 113, 227 };
inline const QColor good { 52, 199, 89 };
inline const QColor bad { 255, 59, 48 };
inline const QColor plugin { 175, 82, 222 };

} // namespace olbrix::Native
