/*
 * Small builders the panels share for labels and columns; a label's colour is set through its
 * palette.
 */
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/WrappedText.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix::TivaneCanvasPanelParts {

QLabel* text(double points, const QColor& colour, QWidget* parent)
{
    auto* label = new WrappedText(parent);
    label->setFont(TivaneCanvasFont::system(points));

    setColour(*label, colour);
    return label;
}

void setColour(QLabel& label, const QColor& colour)
{
    // A colour the label already shows is not set again, so this can be called on every render.
    if (OwnPalette::shows(label, QPalette::Active, QPalette::WindowText, colour))
        return;
    OwnPalette::setColour(label, QPalette::WindowText, colour);
}

QVBoxLayout* section(QVBoxLayout& into, int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Hands the column to `into`, which owns it from here on.
    into.addLayout(column);
    return column;
}

} // namespace olbrix::TivaneCanvasPanelParts
