/*
 * Adds keyboard focus, Enter handling and a focus ring to a button from outside, without
 * subclassing it. setUp() attaches a helper object that filters the events of the button and of
 * the widget wearing the ring, which may be the same one. The button owns the helper, so the two
 * go together.
 */
#include "ui/widgets/KeyboardButton.h"

#include "ui/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace olbrix::KeyboardButton {

namespace {

constexpr const char* kKeys = "olbrixKeyboardButton";

bool isEnter(const QKeyEvent& key)
{
    // The numeric pad's Enter carries the keypad modifier, which must not count as a held key.
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Lives as the button's child. The ring is drawn after the ringed widget's own painting, so each
// keeps its drawing as it is.
class Keys final : public QObject {
public:
    // The ringed widget is held by reference and must outlive the button, as an ancestor does.
    Keys(QAbstractButton& button, QWidget& ringed, qreal radius)
        : QObject(&button)
        , m_button(button)
        , m_ringed(ringed)
        , m_radius(radius)
    {
        setObjectName(QString::fromLatin1(kKeys));
        button.installEventFilter(this);
        if (&ringed != &button)
            ringed.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (watched == &m_button && type == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
            // A held key clicks once; its repeats are swallowed too, so they do not travel on to
            // the parent.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                m_button.click();
            return true;
        }
        // A focus change repaints the button itself, not a separate widget round it.
        if (watched == &m_button && (type == QEvent::FocusIn || type == QEvent::FocusOut)
            && &m_ringed != &m_button)
            m_ringed.update();
        if (watched == &m_ringed && type == QEvent::Paint && m_button.hasFocus()) {
            // Calling event() directly bypasses this filter, so the widget paints itself first and
            // the ring lands on top. The cast is needed because QWidget makes event() protected.
            // Returning true then prevents a second paint that would cover the ring.
            static_cast<QObject&>(m_ringed).event(event);
            QPainter painter(&m_ringed);
            FocusRing::paint(painter, QRectF(m_ringed.rect()), m_radius);
            return true;
        }
        return false;
    }

private:
    QAbstractButton& m_button;
    QWidget& m_ringed;
    qreal m_radius;
};

} // namespace

void setUp(QAbstractButton& button, qreal radius)
{
    setUp(button, button, radius);
}

void setUp(QAbstractButton& button, QWidget& ringed, qreal radius)
{
    button.setFocusPolicy(Qt::TabFocus);
    // Set up again, it wears its ring where it was last told.
    delete button.findChild<QObject*>(QString::fromLatin1(kKeys), Qt::FindDirectChildrenOnly);
    // The button's child list keeps the helper alive; the one deleted above took its event filters
    // with it, so rings do not pile up.
    new Keys(button, ringed, radius);
}

} // namespace olbrix::KeyboardButton
