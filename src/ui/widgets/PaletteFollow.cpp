/*
 * Computes a widget's colours again whenever its palette or parent changes. An object owned by the
 * widget filters its events and calls a stored function; the text colour variant applies a
 * replaceable rule to the palette from `surrounding`, and the placeholder one adjusts the
 * application's colour. Both compare before they set, so that a colour already shown causes no new
 * palette.
 */
#include "ui/widgets/PaletteFollow.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace olbrix::PaletteFollow {

namespace {

class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget& widget, std::function<void()> apply)
        : QObject(&widget)
        , m_apply(std::move(apply))
    {
        widget.installEventFilter(this);
    }

    void run()
    {
        // What `apply` sets on the widget comes back as a change of its palette.
        if (m_running || !m_apply)
            return;
        m_running = true;
        m_apply();
        m_running = false;
    }

protected:
    void setApply(std::function<void()> apply) { m_apply = std::move(apply); }

    // A new parent can bring another palette, so it counts as a change too. The event still goes
    // on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::PaletteChange || type == QEvent::ParentChange)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
    bool m_running = false;
};

// One per widget: a later rule for its text colour replaces the earlier one.
class TextColourFollower final : public PaletteFollower {
public:
    explicit TextColourFollower(QWidget& widget)
        : PaletteFollower(widget, {})
        , m_widget(widget)
    {
        setObjectName(QLatin1String(kName));
        setApply([this] { apply(); });
    }

    // `rule` must be callable, as it is run at once.
    void setRule(ColourRule rule)
    {
        m_rule = std::move(rule);
        run();
    }

    static constexpr const char* kName = "olbrix-text-colour";

private:
    void apply()
    {
        const QColor colour = m_rule(surrounding(m_widget));
        if (!OwnPalette::shows(m_widget, QPalette::Active, QPalette::WindowText, colour)
            || m_widget.palette().color(QPalette::Text) != colour)
            WidgetStyle::setTextColour(&m_widget, colour);
    }

    QWidget& m_widget;
    ColourRule m_rule;
};

} // namespace

// Each call adds a follower beside any earlier ones; the widget owns it and deletes it.
void follow(QWidget& widget, std::function<void()> apply)
{
    (new PaletteFollower(widget, std::move(apply)))->run();
}

QPalette surrounding(const QWidget& widget)
{
    QPalette palette = widget.palette();
    // Text roles come from the parent, or from the application for a widget without one. Taken
    // from the widget, they would be the rule's last result, and a rule that fades its input would
    // fade it further on every run.
    const QPalette inherited
        = widget.parentWidget() ? widget.parentWidget()->palette() : QApplication::palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(group, role, inherited.color(group, role));
    // A rule that asks for a role without naming a group then reads the active colours.
    palette.setCurrentColorGroup(QPalette::Active);
    return palette;
}

QPalette active(const QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setCurrentColorGroup(QPalette::Active);
    return palette;
}

void readablePlaceholder(QWidget& field)
{
    QWidget* target = &field;
    follow(field, [target] {
        for (const auto group : { QPalette::Active, QPalette::Inactive }) {
            // Starts from the application's colour and not the field's, so that an adjusted colour
            // is not adjusted again. The disabled group is left alone.
            const QColor colour
                = Contrast::readableOver(QApplication::palette().color(group, QPalette::PlaceholderText),
                    target->palette().color(group, QPalette::Window));
            if (!OwnPalette::shows(*target, group, QPalette::PlaceholderText, colour))
                OwnPalette::setColour(*target, group, QPalette::PlaceholderText, colour);
        }
    });
}

// Only direct children are searched, or the follower of a widget inside this one could be found
// and given the rule.
void textColour(QWidget& widget, ColourRule rule)
{
    // Found by name: only this file makes an object of that name.
    auto* found
        = widget.findChild<QObject*>(QLatin1String(TextColourFollower::kName), Qt::FindDirectChildrenOnly);
    auto* follower = found ? static_cast<TextColourFollower*>(found) : new TextColourFollower(widget);
    follower->setRule(std::move(rule));
}

} // namespace olbrix::PaletteFollow
