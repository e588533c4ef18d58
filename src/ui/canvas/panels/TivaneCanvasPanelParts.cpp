#include "ui/canvas/panels/TivaneCanvasPanelParts.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasWrappedText.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix::TivaneCanvasPanelParts {

QLabel* text(double points, const QColor& colour, QWidget* parent)
{
    auto* label = new TivaneCanvasWrappedText(parent);
    label->setFont(TivaneCanvasFont::system(points));

    setColour(*label, colour);
    return label;
}

void setColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

QVBoxLayout* section(QVBoxLayout& into, int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    into.addLayout(column);
    return column;
}

} // namespace olbrix::TivaneCanvasPanelParts
