/*
 * Makes the canvas's fonts from the application's font and the system's fixed-width font, both
 * through one conversion of size, and measures text in them.
 */
#include "ui/canvas/TivaneCanvasFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>

namespace olbrix::TivaneCanvasFont {

namespace {

// For 12 canvas points the font gets 12 * 72 / 96 = 9 Qt points, which a 96-dpi screen shows 12
// pixels high.
QFont sized(QFont font, double points, QFont::Weight weight)
{
    // Qt's point is 1/72 inch; the canvas's is a 96-dpi pixel.
    font.setPointSizeF(points * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont system(double points, QFont::Weight weight)
{
    return sized(QApplication::font(), points, weight);
}

QFont mono(double points, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), points, weight);
}

QFont tracked(QFont font, double spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

int width(const QFont& font, const QString& text)
{
    // An advance of 40.2 pixels gives 41; a plain conversion to int would give 40 and cut the last
    // letter.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace olbrix::TivaneCanvasFont
