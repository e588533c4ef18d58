#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace olbrix {

// The grey of a row's key in every panel.
inline const QColor kKeyGrey(0x8D, 0x8D, 0x9B);

} // namespace olbrix

namespace olbrix::TivaneCanvasPanelParts {

// A plain text in the system font at `points`, wrapped over as many lines as it needs.
QLabel* text(double points, const QColor& colour, QWidget* parent = nullptr);
void setColour(QLabel& label, const QColor& colour);
// A borderless column of items `spacing` points apart, added to `into`.
QVBoxLayout* section(QVBoxLayout& into, int spacing);

} // namespace olbrix::TivaneCanvasPanelParts
