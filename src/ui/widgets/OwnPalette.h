#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace olbrix::OwnPalette {

// The colours a widget sets for itself, kept apart from the palette it shows. Some desktops set
// their whole palette on every widget when their colour scheme changes (qt6ct does), which wipes
// what a widget chose and fixes what it inherited: `restoreAll` puts each back as it was chosen.
// Main thread only.

// `role` in every colour group; the widget's other roles stay as they were.
void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour);
void setColour(QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& colour);
// The whole of the widget's own palette: the roles `palette` sets, and no others.
void replace(QWidget& widget, const QPalette& palette);
// The roles the widget set for itself, and no others.
QPalette of(const QWidget& widget);
// Whether the widget set `colour` for `role` in `group` and shows it.
bool shows(const QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& colour);

// Every widget of the application, windows first, takes again the colours it set for itself and
// inherits every other role from its parent.
void restoreAll();

} // namespace olbrix::OwnPalette
