#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

namespace olbrix::PaletteFollow {

// Colours a widget derives from the palette around it, kept in step with that palette: the
// desktop turning from light to dark (or back) while the application runs, or the widget moving
// into a window of another appearance. Main thread only.
// A colour as a rule of the palette it is drawn in (`WidgetStyle::secondary`, a tint made
// readable there…).
using ColourRule = std::function<QColor(const QPalette&)>;

// Runs `apply` now and again whenever `widget`'s palette changes. `apply` may set the widget's own
// palette roles; that change does not call it again. Lives as long as the widget.
void follow(QWidget& widget, std::function<void()> apply);

// The widget's text colour (its window, plain and button text roles) as `rule` gives it for the
// palette around the widget, now and after each change of that palette.
void textColour(QWidget& widget, ColourRule rule);

// A field's placeholder colour (its hint while empty) as the desktop's, made to read at 4.5:1 on the
// window colour around it, now and as either changes. On the field alone: a palette of a window's
// own is a new one for each of its widgets, under which the style caches drawings that Qt 6.4 never
// forgets, so a window opened again and again would grow.
void readablePlaceholder(QWidget& field);

// The palette a widget stands in, with the text colour it inherits rather than any it was given:
// what a rule is applied to. In its active colours, as `active`.
QPalette surrounding(const QWidget& widget);

// The widget's palette in the colours of an active window, whichever window is active now: what a
// colour kept beyond the next paint is taken from, so that it is the same whenever it is taken (a
// desktop's change comes while another program's window is active as often as not).
QPalette active(const QWidget& widget);

} // namespace olbrix::PaletteFollow
