#include "ui/shell/PairMenu.h"

#include "app/shell/PairAssignment.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WindowPaletteWatch.h"

#include <QMenu>
#include <QStyle>

namespace olbrix {

namespace {

const char* kSlotProperty = "olbrix.slot";
const char* kStyleProperty = "olbrix.style";

} // namespace

PairMenu::PairMenu(ViewStyleSettings& settings, QWidget* parent)
    : QToolButton(parent)
    , m_settings(settings)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("pairMenu"));
    setText(QStringLiteral("A/B")); // its accessible name; the symbol is what shows
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(QStringLiteral("Change which two styles are live — never more than two"));
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b }) {
        m_menu->addSection(slotTitle(slot));
        for (ViewStyle style : kAllViewStyles) {
            QAction* action = m_menu->addAction(title(style));
            action->setCheckable(true);
            action->setProperty(kSlotProperty, int(slot));
            action->setProperty(kStyleProperty, rawValue(style));
            connect(action, &QAction::triggered, this, [this, slot, style] {
                const PairAssignment result
                    = assignStyle(m_settings.currentStyle(), m_settings.pair(), style, slot);
                m_settings.setPair(result.pair);
                if (result.current != m_settings.currentStyle())
                    m_settings.setCurrentStyle(result.current);
                sync();
            });
        }
    }
    setMenu(m_menu);
    connect(&m_settings, &ViewStyleSettings::pairChanged, this, &PairMenu::sync);
    sync();
    syncSymbol();
    new WindowPaletteWatch(*this, [this] {
        // The dark styles bring their own palette. The style sheet fixed the one the button was
        // first polished with, which would still draw its hover and press in the old colours: it
        // takes the window's, and is polished again with it (unpolishing puts the fixed one back,
        // so that comes first).
        style()->unpolish(this);
        OwnPalette::replace(*this, window()->palette());
        style()->polish(this);
        syncSymbol();
    });
}

void PairMenu::syncSymbol()
{
    // Kept past this paint: the active window's colour, whichever window is in front now.
    setIcon(Symbols::icon(QStringLiteral("rectangle.lefthalf.inset.filled.arrow.left"),
        PaletteFollow::active(*window()).color(QPalette::WindowText), 18));
}

QAction* PairMenu::item(StylePair::Slot slot, ViewStyle style) const
{
    for (QAction* action : m_menu->actions()) {
        if (action->property(kSlotProperty).toInt() == int(slot)
            && action->property(kStyleProperty) == rawValue(style) && !action->isSeparator())
            return action;
    }
    return nullptr;
}

void PairMenu::sync()
{
    const StylePair pair = m_settings.pair();
    for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b }) {
        for (ViewStyle style : kAllViewStyles) {
            QAction* action = item(slot, style);
            const QSignalBlocker blocker(action);
            action->setChecked(pair.at(slot) == style);
            action->setIcon(pair.at(slot) == style
                    ? Symbols::icon(QStringLiteral("checkmark"), m_menu->palette().color(QPalette::Text))
                    : QIcon());
        }
    }
}

} // namespace olbrix
