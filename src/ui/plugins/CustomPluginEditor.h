#pragma once

#include <QWidget>
#include <memory>

namespace au {
class AudioUnit;
class ViewFactory;
} // namespace au

namespace olbrix {

class ParameterControl;

// A unit's own editor, built from the layout it describes: each knob, slider or toggle at its
// place, bound to its parameter; controls naming a parameter the unit lacks are left out. At
// least the layout's size. Holds the unit while it lives. Main thread only.
class CustomPluginEditor final : public QWidget {
    Q_OBJECT

public:
    CustomPluginEditor(
        std::shared_ptr<au::AudioUnit> unit, const au::ViewFactory& layout, QWidget* parent = nullptr);

    ParameterControl* control(const QString& identifier) const;

private:
    std::shared_ptr<au::AudioUnit> m_unit;
};

} // namespace olbrix
