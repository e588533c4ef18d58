#pragma once

#include <QColor>
#include <QLabel>

namespace olbrix {

// A plain-text label of the strips console in a design font and a palette colour.
QLabel* tivaneStripsLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
void setTivaneStripsLabelColour(QLabel* label, const QColor& colour);

// The small heading over a block of rows ("ASSIGN", "INSERTS").
QLabel* tivaneStripsBlockLabel(const QString& text, QWidget* parent);

} // namespace olbrix
