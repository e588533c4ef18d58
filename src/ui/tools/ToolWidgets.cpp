/*
 * Each function returns a new widget without a parent, which the caller must place in a layout or
 * give a parent; both coloured labels start from the uncoloured overload.
 */
#include "ui/tools/ToolWidgets.h"

#include "ui/widgets/WidgetStyle.h"

#include <QFrame>
#include <QLabel>
#include <utility>

namespace olbrix::ToolWidgets {

QLabel* plainLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    // Qt's default format guesses, and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour)
{
    QLabel* label = plainLabel(text, font);
    WidgetStyle::setTextColour(label, colour);
    return label;
}

QLabel* plainLabel(const QString& text, const QFont& font, PaletteFollow::ColourRule rule)
{
    QLabel* label = plainLabel(text, font);
    PaletteFollow::textColour(*label, std::move(rule));
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace olbrix::ToolWidgets
