#pragma once

class QWidget;

namespace olbrix {

// Whether the focused widget of `window` takes typed text (a line or text edit, a spin box,
// an editable combo box), so that a plain key belongs to it rather than to a shortcut.
bool textFieldHasFocus(const QWidget* window);

} // namespace olbrix
