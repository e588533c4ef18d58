#pragma once

#include "ui/widgets/PaletteFollow.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;

// Small widgets the tool windows build alike. Main thread only.
namespace olbrix::ToolWidgets {

// A label that shows `text` as written (never as rich text), in `font`.
QLabel* plainLabel(const QString& text, const QFont& font);
// The same, in `colour`.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour);
// The same, in the colour `rule` gives for the palette around it, as that palette changes.
QLabel* plainLabel(const QString& text, const QFont& font, PaletteFollow::ColourRule rule);
// A thin sunken line between sections.
QFrame* divider();

} // namespace olbrix::ToolWidgets
