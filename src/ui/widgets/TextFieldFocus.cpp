/*
 * Decides by the type of the window's focus widget, then, where that type has a choice, by whether
 * it can be edited.
 */
#include "ui/widgets/TextFieldFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace olbrix {

bool textFieldHasFocus(const QWidget* window)
{
    const QWidget* focused = window ? window->focusWidget() : nullptr;
    if (!focused)
        return false;
    if (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QAbstractSpinBox*>(focused))
        return true;
    // An editable combo box is the focus proxy of its inner line edit, so the line edit test above
    // does not catch it.
    if (const auto* combo = qobject_cast<const QComboBox*>(focused))
        return combo->isEditable();
    if (const auto* edit = qobject_cast<const QTextEdit*>(focused))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(focused))
        return !edit->isReadOnly();
    return false;
}

} // namespace olbrix
