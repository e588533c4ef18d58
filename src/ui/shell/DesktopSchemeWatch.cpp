#include "ui/shell/DesktopSchemeWatch.h"

#include "ui/widgets/OwnPalette.h"

#include <QEvent>
#include <QTimer>

namespace olbrix {

DesktopSchemeWatch::DesktopSchemeWatch(QObject* parent)
    : QObject(parent)
{
}

bool DesktopSchemeWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ThemeChange || type == QEvent::ApplicationPaletteChange)
        schedule();
    return QObject::eventFilter(watched, event);
}

void DesktopSchemeWatch::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Once the change that set it off has gone round every widget.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        OwnPalette::restoreAll();
    });
}

} // namespace olbrix
