#pragma once

#include <QColor>

// The dark palette of the node-graph canvas, the strip console and the piano roll. Opaque sRGB
// colours, fixed: they do not follow the system appearance.
namespace olbrix::Tivane {

// Backgrounds, darkest to lightest.
inline const QColor bg { 14, 14, 17 };
inline const QColor panel { 21, 21, 25 };
inline const QColor raised { 29, 29, 35 };
// Separator lines.
inline const QColor line { 38, 38, 46 };
inline const QColor lineSoft { 46, 46, 54 };
// Body and dimmed text. The dimmed grey is the design's #6F6F7C lightened, hue kept, just as far
// as small text needs to read at 4.5:1 as it shows (its thin strokes a little fainter than its
// colour: 5:1 for the colour itself) on every background here up to a selected canvas tile.
inline const QColor text { 231, 231, 234 };
inline const QColor dim { 143, 143, 154 };
// The accent green (also the engaged engage button) and its lighter variant.
inline const QColor accent { 61, 220, 151 };
inline const QColor accentSoft { 94, 240, 177 };
inline const QColor warn { 255, 180, 84 };
inline const QColor bad { 255, 107, 107 };

} // namespace olbrix::Tivane
