#include "ui/shell/PopupPalette.h"

#include "ui/widgets/MenuEdgeStyle.h"
#include "ui/widgets/OwnPalette.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace olbrix {

bool PopupPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* popup = static_cast<QWidget*>(watched);
    // Only windows opened from another one; the tray's menu and the tool windows stand alone.
    if (popup->isWindow() && popup->parentWidget()) {
        const QPalette& opener = popup->parentWidget()->window()->palette();
        // Its edge shows against that window whatever its colours. Set before the palette: a new
        // style polishes the palette again.
        if (auto* menu = qobject_cast<QMenu*>(popup); menu && menu->style() != MenuEdgeStyle::shared())
            menu->setStyle(MenuEdgeStyle::shared());
        if (popup->palette() != opener)
            OwnPalette::replace(*popup, opener);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace olbrix
