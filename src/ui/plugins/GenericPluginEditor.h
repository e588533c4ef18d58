#pragma once

#include <QWidget>
#include <memory>

namespace au {
class AudioUnit;
}

namespace olbrix {

class ParameterControl;

// The editor every unit has: one row per parameter of its tree, in the tree's order, a slider
// (a toggle for on/off values) with the parameter's name and value. Used when the unit offers no
// editor of its own. Holds the unit while it lives. Main thread only.
class GenericPluginEditor final : public QWidget {
    Q_OBJECT

public:
    explicit GenericPluginEditor(std::shared_ptr<au::AudioUnit> unit, QWidget* parent = nullptr);

    // The control of the parameter with that identifier; none when the unit has no such parameter.
    ParameterControl* control(const QString& identifier) const;

private:
    std::shared_ptr<au::AudioUnit> m_unit;
};

} // namespace olbrix
