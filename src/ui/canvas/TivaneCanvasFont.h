#pragma once

#include <QFont>

// The canvas's fonts by size in points, where a point is one logical pixel on a 96-dpi screen
// (the unit the canvas's measures are given in), so text keeps its size against the tiles and
// frames around it. Main thread only.
namespace olbrix::TivaneCanvasFont {

QFont system(double points, QFont::Weight weight = QFont::Normal);
QFont mono(double points, QFont::Weight weight = QFont::Normal);
// `font` with `spacing` logical pixels between its letters.
QFont tracked(QFont font, double spacing);
// Whole logical pixels that hold `text` in `font`: a rounded advance may fall short of the text,
// which is then cut though its width was asked for.
int width(const QFont& font, const QString& text);

} // namespace olbrix::TivaneCanvasFont
