/*
 * Feeds key events straight to a widget; sendEvent delivers each before it returns, so the events
 * can live on the stack.
 */
#include "KeyTyping.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace olbrix::test {

void pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Qt's letter keys use capital codes: 'a' goes out as Key_A with the text "a".
        const auto key = c == QLatin1Char(' ') ? Qt::Key_Space : static_cast<Qt::Key>(c.toUpper().unicode());
        pressKey(widget, key, Qt::NoModifier, QString(c));
    }
}

} // namespace olbrix::test
