#include "ui/widgets/FocusSafety.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace olbrix::FocusSafety {

namespace {

constexpr const char* kHome = "olbrixFocusHome";
constexpr const char* kDestructive = "olbrixDestructive";
constexpr const char* kParked = "olbrixFocusParked";

// Whether the focus moved from `old` to `now` by the user's own step inside one window (Tab, a
// click, a key of that window): the control that had it is still there to move from.
bool userMoved(const QWidget* old, const QWidget* now)
{
    return old && old->window() == now->window() && old->isVisible() && old->isEnabled();
}

void sendHome(QWidget* control)
{
    if (QWidget* home = focusHome(control))
        home->setFocus(Qt::OtherFocusReason);
    else
        control->clearFocus();
}

// One watcher for the whole application: guarded controls are found by their mark.
void watchFocus()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        if (now && now->property(kDestructive).toBool() && !userMoved(old, now))
            sendHome(now);
    });
}

} // namespace

void setFocusHome(QWidget* home)
{
    home->setProperty(kHome, true);
}

QWidget* focusHome(const QWidget* widget)
{
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (w->property(kHome).toBool())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void guardDestructive(QWidget* control)
{
    control->setProperty(kDestructive, true);
    watchFocus();
}

void setEnabledKeepingFocus(QWidget* control, bool enabled)
{
    if (!enabled && control->isEnabled() && control->window()->focusWidget() == control) {
        if (QWidget* home = focusHome(control)) {
            control->setProperty(kParked, true);
            home->setFocus(Qt::OtherFocusReason);
        }
    }
    control->setEnabled(enabled);
    if (enabled && control->property(kParked).toBool()) {
        control->setProperty(kParked, false);
        const QWidget* home = focusHome(control);
        if (home && control->window()->focusWidget() == home && control->isVisible())
            control->setFocus(Qt::OtherFocusReason);
    }
}

void restoreFocus(QWidget* widget, QWidget* fallback)
{
    if (widget && widget->isVisible() && widget->isEnabled()) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* home = fallback ? focusHome(fallback) : nullptr;
    if (!home)
        home = fallback;
    if (home)
        home->setFocus(Qt::OtherFocusReason);
}

} // namespace olbrix::FocusSafety
