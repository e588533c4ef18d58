#include "ui/widgets/KeyboardButton.h"

#include "ui/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace olbrix::KeyboardButton {

namespace {

bool isEnter(const QKeyEvent& key)
{
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Lives as the button's child. The ring is drawn after the button's own painting, so each button
// keeps its drawing as it is.
class Keys final : public QObject {
public:
    Keys(QAbstractButton& button, qreal radius)
        : QObject(&button)
        , m_button(button)
        , m_radius(radius)
    {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_button)
            return false;
        if (event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                m_button.click();
            return true;
        }
        if (event->type() == QEvent::Paint && m_button.hasFocus()) {
            static_cast<QObject&>(m_button).event(event);
            QPainter painter(&m_button);
            FocusRing::paintIfFocused(painter, m_button, m_radius);
            return true;
        }
        return false;
    }

private:
    QAbstractButton& m_button;
    qreal m_radius;
};

} // namespace

void setUp(QAbstractButton& button, qreal radius)
{
    button.setFocusPolicy(Qt::TabFocus);
    new Keys(button, radius);
}

} // namespace olbrix::KeyboardButton
