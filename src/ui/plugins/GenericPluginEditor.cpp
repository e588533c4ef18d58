#include "ui/plugins/GenericPluginEditor.h"

#include "platform/au/AudioUnit.h"
#include "ui/plugins/ParameterControl.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

GenericPluginEditor::GenericPluginEditor(std::shared_ptr<au::AudioUnit> unit, QWidget* parent)
    : QWidget(parent)
    , m_unit(std::move(unit))
{
    auto* layout = new QVBoxLayout(this);
    auto& tree = m_unit->parameterTree();
    for (std::size_t i = 0; i < tree.size(); ++i) {
        au::Parameter& parameter = tree.at(i);
        const auto kind = parameter.unit() == au::ParameterUnit::boolean ? ParameterControl::Kind::toggle
                                                                         : ParameterControl::Kind::slider;
        layout->addWidget(new ParameterControl(
            parameter, kind, QString::fromStdString(parameter.name()), Qt::Horizontal, this));
    }
    if (tree.size() == 0)
        layout->addWidget(new QLabel(tr("This effect has no parameters."), this));
    layout->addStretch(1);
}

ParameterControl* GenericPluginEditor::control(const QString& identifier) const
{
    return findChild<ParameterControl*>(QStringLiteral("parameter.") + identifier);
}

} // namespace olbrix
