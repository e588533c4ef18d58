#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// Fonts and colours the views share: the desktop's text styles by role, the secondary to quinary
// shades of the window's text colour, and the bars' material. Main thread only.
namespace olbrix::WidgetStyle {

QFont caption();
QFont captionMono();
QFont caption2();
QFont callout();
QFont calloutMono();
QFont bodyMono();
QFont title2();
QFont title3();
// `font` at `weight`.
QFont weighted(QFont font, QFont::Weight weight);

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor quaternary(const QPalette& palette);
QColor quinary(const QPalette& palette);
// The fill of a toolbar or status bar: the window colour tinted slightly towards the text.
QColor barMaterial(const QPalette& palette);

inline const QColor orange { 255, 149, 0 };
inline const QColor green { 52, 199, 89 };
inline const QColor red { 255, 59, 48 };

// Applies a text colour to a widget's foreground roles.
void setTextColour(class QWidget* widget, const QColor& colour);

} // namespace olbrix::WidgetStyle
