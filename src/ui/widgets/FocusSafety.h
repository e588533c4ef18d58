#pragma once

class QWidget;

namespace olbrix::FocusSafety {

// Marks the widget a view's keyboard focus falls back to: the view itself, or the board that
// takes its keys.
void setFocusHome(QWidget* home);
// The nearest focus home among `widget` and its ancestors; none outside every view.
QWidget* focusHome(const QWidget* widget);

// Marks a control that removes something the user built (a send with its plug-ins, a source).
// Focus that lands on it other than by the user's own move within its window — because the
// control that had it went away or was disabled, or its window came back from another one —
// goes to its focus home instead, so a stray Space cannot destroy anything.
void guardDestructive(QWidget* control);

// Enables or disables `control`. Disabling the focused control leaves the focus with its focus
// home rather than on the next control in the chain; enabling it again while the focus is still
// there gives the focus back.
void setEnabledKeepingFocus(QWidget* control, bool enabled);

// Gives the focus to `widget`, or to its focus home when it is gone, hidden or disabled.
void restoreFocus(QWidget* widget, QWidget* fallback);

} // namespace olbrix::FocusSafety
