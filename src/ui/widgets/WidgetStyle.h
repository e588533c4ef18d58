#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// Fonts and colours the views share: the desktop's text styles by role, the secondary to quinary
// shades of the window's text colour (secondary and tertiary, which are for text, only as faint
// as still reads at 4.5:1 on the window and on a card's quinary fill), and the bars' material.
// Main thread only.
namespace olbrix::WidgetStyle {

QFont caption();
QFont captionMono();
QFont caption2();
QFont caption2Mono();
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

// A fixed colour (a tint of `Native`, the system orange) as text (`wanted` 4.5) or a symbol (3.0)
// drawn in a window of `palette`: darkened on a light window, lightened on a dark one, just as far
// as it needs to read there and on a card's quinary fill; its hue kept.
QColor readableOn(const QColor& ink, const QPalette& palette, double wanted = 4.5);

// A fixed colour as a button's text: `readableOn` the window, and readable on the button's face,
// which desktop styles draw up to a third lighter than the button colour on a dark button.
QColor readableOnButton(const QColor& ink, const QPalette& palette);

// Applies a text colour to a widget's foreground roles.
void setTextColour(class QWidget* widget, const QColor& colour);

} // namespace olbrix::WidgetStyle
