/*
 * Filters the events of the widget and of its current window, and moves the second filter when the
 * widget gets a new parent. The watch is the widget's child, so it goes with it. Construction
 * makes no callback, so the caller sets its first look itself.
 */
#include "ui/widgets/WindowPaletteWatch.h"

#include <QEvent>
#include <QWidget>

namespace olbrix {

WindowPaletteWatch::WindowPaletteWatch(QWidget& widget, std::function<void()> changed)
    : QObject(&widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
    m_widget.installEventFilter(this);
    watchWindow();
}

void WindowPaletteWatch::watchWindow()
{
    QWidget* window = m_widget.window();
    if (window == m_window)
        return;
    // A widget that was its own window keeps its filter, since that one also reports the parent
    // changes.
    if (m_window && m_window != &m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != &m_widget)
        m_window->installEventFilter(this);
}

bool WindowPaletteWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_widget && type == QEvent::ParentChange) {
        watchWindow();
        m_changed();
    } else if (watched == m_window
        && (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange)) {
        m_changed();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace olbrix
