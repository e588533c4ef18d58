/*
 * Keeps a widget's own colours twice, in its palette and in a dynamic property, so that they
 * survive the palette being overwritten from outside. The setters change the stored copy and write
 * both; `restoreAll` walks down from the parentless windows and sets each palette again from its
 * copy.
 */
#include "ui/widgets/OwnPalette.h"

#include <QApplication>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace olbrix::OwnPalette {

namespace {

constexpr const char* kProperty = "olbrixOwnPalette";

void apply(QWidget& widget, const QPalette& own)
{
    // Stored first: `setPalette` sends the change event before it returns, and a handler that asks
    // `of` or `shows` must find the new colours.
    widget.setProperty(kProperty, QVariant::fromValue(own));
    widget.setPalette(own);
}

// A style sheet's colours go over the palette the widget has when it is polished: polished again
// over the restored one (unpolishing first puts back the one the sheet found).
void restore(QWidget& widget)
{
    const bool sheet
        = widget.testAttribute(Qt::WA_StyleSheet) && widget.testAttribute(Qt::WA_WState_Polished);
    if (sheet)
        widget.style()->unpolish(&widget);
    // With nothing stored, a palette set from outside gives way to an empty one, under which the
    // widget inherits its roles again.
    const QVariant own = widget.property(kProperty);
    if (own.isValid())
        widget.setPalette(own.value<QPalette>());
    else if (widget.testAttribute(Qt::WA_SetPalette))
        widget.setPalette(QPalette());
    if (sheet)
        widget.style()->polish(&widget);
    // Parents before children, since a child's inherited roles resolve against its parent's
    // palette.
    for (QObject* child : widget.children()) {
        if (child->isWidgetType())
            restore(*static_cast<QWidget*>(child));
    }
}

} // namespace

void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette own = of(widget);
    own.setColor(role, colour);
    apply(widget, own);
}

void setColour(QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& colour)
{
    QPalette own = of(widget);
    own.setColor(group, role, colour);
    apply(widget, own);
}

void replace(QWidget& widget, const QPalette& palette)
{
    apply(widget, palette);
}

QPalette of(const QWidget& widget)
{
    const QVariant own = widget.property(kProperty);
    if (own.isValid())
        return own.value<QPalette>();
    QPalette none;
    none.setResolveMask(0);
    return none;
}

bool shows(const QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& colour)
{
    const QPalette own = of(widget);
    // An unset role still returns some colour, hence the first test; the last one fails once the
    // palette was overwritten.
    return own.isBrushSet(group, role) && own.color(group, role) == colour
        && widget.palette().color(group, role) == colour;
}

void restoreAll()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A dialog with a parent is a window too, but the walk from its parent reaches it as a
        // child.
        if (!window->parentWidget())
            restore(*window);
    }
}

} // namespace olbrix::OwnPalette
