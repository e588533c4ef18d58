#pragma once

#include <QtGlobal>

class QAbstractButton;
class QWidget;

// Custom-drawn buttons made usable from the keyboard. Main thread.
namespace olbrix::KeyboardButton {

// Makes `button` a Tab stop (a click still leaves the focus where it was) that Return and Enter
// press as Space does, wearing the focus ring of corner `radius` over what it draws while it has
// the focus.
void setUp(QAbstractButton& button, qreal radius);
// The same with the ring round `ringed`, a widget the button lies in: a button drawn as bare text
// has no room of its own for it.
void setUp(QAbstractButton& button, QWidget& ringed, qreal radius);

} // namespace olbrix::KeyboardButton
