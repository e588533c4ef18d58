/*
 * Keeps a symbol's name and size as dynamic properties on the widget, and draws from those
 * properties each time. A palette change therefore redraws whatever symbol was set last, without
 * the follower holding a name of its own.
 */
#include "ui/widgets/SymbolGlyph.h"

#include "ui/symbols/Symbols.h"
#include "ui/widgets/PaletteFollow.h"

#include <QAbstractButton>
#include <QLabel>

namespace olbrix {

namespace {

void drawSymbol(QLabel* label)
{
    label->setPixmap(
        Symbols::pixmap(label->property("symbol").toString(), label->property("symbolSize").toInt(),
            PaletteFollow::active(*label).color(label->foregroundRole()), label->devicePixelRatioF()));
}

void drawSymbol(QAbstractButton* button)
{
    const int size = button->property("symbolSize").toInt();
    button->setIcon(Symbols::icon(button->property("symbol").toString(),
        PaletteFollow::active(*button).color(QPalette::ButtonText), size));
    button->setIconSize(QSize(size, size));
}

// Drawn now, and again in the widget's new text colour whenever its palette changes.
template <typename Widget> void show(Widget* widget, const QString& name, int size)
{
    // Both properties are set before any drawing, since drawSymbol reads them back.
    widget->setProperty("symbol", name);
    widget->setProperty("symbolSize", size);
    // Unset on the first call, which reads as false. Later calls only redraw, so a widget whose
    // symbol changes often does not gather one follower per change.
    if (widget->property("symbolFollows").toBool()) {
        drawSymbol(widget);
        return;
    }
    widget->setProperty("symbolFollows", true);
    PaletteFollow::follow(*widget, [widget] { drawSymbol(widget); });
}

} // namespace

void showSymbol(QLabel* label, const QString& name, int size)
{
    show(label, name, size);
}

void showSymbol(QAbstractButton* button, const QString& name, int size)
{
    show(button, name, size);
}

} // namespace olbrix
