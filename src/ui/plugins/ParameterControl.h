#pragma once

#include "platform/au/Parameter.h"

#include <QWidget>

class QAbstractSlider;
class QCheckBox;
class QLabel;

namespace olbrix {

// One control bound to one parameter of a unit: a slider, a knob or a toggle, with its caption
// and a readout of the value. Moving it sets the parameter, which the render thread reads at its
// next block. The parameter must outlive the control (the editor window holds the unit).
// Main thread only.
class ParameterControl final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { slider, knob, toggle };

    // The object name is "parameter." followed by the parameter's identifier.
    ParameterControl(au::Parameter& parameter, Kind kind, const QString& caption, Qt::Orientation orientation,
        QWidget* parent = nullptr);

    au::Parameter& parameter() const { return m_parameter; }
    Kind kind() const { return m_kind; }
    // The slider or knob; none for a toggle.
    QAbstractSlider* slider() const { return m_slider; }
    QCheckBox* toggle() const { return m_toggle; }
    QLabel* readout() const { return m_readout; }

    // Shows the parameter's value without setting it again; a control the user holds is left alone.
    void syncFromParameter();

private:
    void userMovedTo(int position);
    void userToggled(bool on);
    void showValue(float value);

    au::Parameter& m_parameter;
    Kind m_kind;
    QAbstractSlider* m_slider = nullptr;
    QCheckBox* m_toggle = nullptr;
    QLabel* m_readout = nullptr;
};

} // namespace olbrix
