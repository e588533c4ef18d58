#pragma once

#include "ui/palettes/Tivane.h"

#include <QColor>

// The canvas style's own colours: one tint per family of node and the greys of tiles, the tool
// rail, the inspector and the status strip. Drawn beside `Tivane`, which the canvas uses for
// backgrounds, lines, plain text, the accent and the alarm colour. Opaque sRGB colours, fixed.
namespace olbrix::TivaneCanvasPalette {

// Sources take the application's accent itself, not a near copy of it.
inline const QColor& input = Tivane::accent;
inline const QColor routing { 242, 163, 60 };
inline const QColor insert { 169, 139, 250 };
inline const QColor clock { 76, 201, 240 };
inline const QColor monitor { 122, 162, 247 };
inline const QColor output { 242, 96, 125 };
// Greys; several lie one or two steps from a `Tivane` grey and are kept distinct on purpose.
inline const QColor tile { 26, 26, 32 };
inline const QColor tileOn { 32, 32, 42 };
inline const QColor label { 195, 195, 206 };
// The design's #6B6B78, lightened like `Tivane::dim` so that small text reads on the tiles.
inline const QColor sub { 143, 143, 155 };
inline const QColor hair { 42, 42, 51 };
inline const QColor rail { 20, 20, 24 };
inline const QColor strip { 19, 19, 23 };

} // namespace olbrix::TivaneCanvasPalette
