#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace olbrix::test {

// Sends `text` to `widget` one key press and release per character, as typing would.
void typeText(QWidget* widget, const QString& text);
// One key press and release.
void pressKey(
    QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

} // namespace olbrix::test
