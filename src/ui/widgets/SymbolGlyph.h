#pragma once

#include <QString>

class QAbstractButton;
class QLabel;

namespace olbrix {

// Shows a named symbol (src/ui/symbols) on a label or a button, tinted with the widget's own
// text colour (drawn again as that colour changes), in place of any text glyph; the name stays
// readable as the "symbol" property.
// Main thread only.
void showSymbol(QLabel* label, const QString& name, int size = 16);
void showSymbol(QAbstractButton* button, const QString& name, int size = 16);

} // namespace olbrix
