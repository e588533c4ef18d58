#pragma once

#include <QtGlobal>

class QAbstractButton;

// Custom-drawn buttons made usable from the keyboard. Main thread.
namespace olbrix::KeyboardButton {

// Makes `button` a Tab stop (a click still leaves the focus where it was) that Return and Enter
// press as Space does, wearing the focus ring of corner `radius` over what it draws while it has
// the focus.
void setUp(QAbstractButton& button, qreal radius);

} // namespace olbrix::KeyboardButton
