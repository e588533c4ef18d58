/*
 * Places one control per entry of a layout at fixed coordinates, with no Qt layout managing them,
 * so they keep their place when the widget is resized. Each control works on a parameter owned by
 * the unit's tree, which is why the widget shares ownership of the unit.
 */
#include "ui/plugins/CustomPluginEditor.h"

#include "platform/au/AudioUnit.h"
#include "ui/plugins/ParameterControl.h"

namespace olbrix {

namespace {
// Knob leaves the switch for the final return, which also covers a value outside the enumeration.
ParameterControl::Kind controlKind(au::EditorControl::Kind kind)
{
    switch (kind) {
    case au::EditorControl::Kind::slider:
        return ParameterControl::Kind::slider;
    case au::EditorControl::Kind::toggle:
        return ParameterControl::Kind::toggle;
    case au::EditorControl::Kind::knob:
        break;
    }
    return ParameterControl::Kind::knob;
}
} // namespace

CustomPluginEditor::CustomPluginEditor(
    std::shared_ptr<au::AudioUnit> unit, const au::ViewFactory& layout, QWidget* parent)
    : QWidget(parent)
    , m_unit(std::move(unit))
{
    // The argument has been moved from, so the body must use m_unit, which must not be null.
    setMinimumSize(layout.preferredWidth(), layout.preferredHeight());
    for (const auto& placed : layout.controls()) {
        au::Parameter* parameter = m_unit->parameterTree().parameter(placed.parameter);
        if (!parameter)
            continue;
        // A 120 by 20 control lies horizontally; a square one, 40 by 40, counts as vertical.
        const auto orientation = placed.width > placed.height ? Qt::Horizontal : Qt::Vertical;
        auto* control = new ParameterControl(
            *parameter, controlKind(placed.kind), QString::fromStdString(placed.caption), orientation, this);
        control->setGeometry(placed.x, placed.y, placed.width, placed.height);
    }
}

// Looks the control up by object name; null when no control carries it.
ParameterControl* CustomPluginEditor::control(const QString& identifier) const
{
    return findChild<ParameterControl*>(QStringLiteral("parameter.") + identifier);
}

} // namespace olbrix
