#include "ui/widgets/SymbolGlyph.h"

#include "ui/symbols/Symbols.h"

#include <QAbstractButton>
#include <QLabel>

namespace olbrix {

void showSymbol(QLabel* label, const QString& name, int size)
{
    label->setProperty("symbol", name);
    label->setPixmap(Symbols::pixmap(
        name, size, label->palette().color(label->foregroundRole()), label->devicePixelRatioF()));
}

void showSymbol(QAbstractButton* button, const QString& name, int size)
{
    button->setProperty("symbol", name);
    button->setIcon(Symbols::icon(name, button->palette().color(QPalette::ButtonText), size));
    button->setIconSize(QSize(size, size));
}

} // namespace olbrix
