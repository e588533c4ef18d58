#include "ui/shell/PopupPalette.h"

#include <QEvent>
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
        if (popup->palette() != opener)
            popup->setPalette(opener);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace olbrix
