#pragma once

#include "platform/au/Parameter.h"

#include <QWidget>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLabel;

namespace olbrix {

// One control bound to one parameter of a unit: a slider, a knob, a toggle or a choice of listed
// values, with its caption and a readout of the value; or, for a value the effect reports, the
// caption and readout alone. Moving it sets the parameter, which the render thread reads at its
// next block. The parameter must outlive the control (the editor window holds the unit).
// Main thread only.
class ParameterControl final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { slider, knob, toggle, choice, readout };

    // The kind the generic editor gives a parameter.
    static Kind genericKind(const au::Parameter& parameter);

    // The object name is "parameter." followed by the parameter's identifier.
    ParameterControl(au::Parameter& parameter, Kind kind, const QString& caption, Qt::Orientation orientation,
        QWidget* parent = nullptr);

    au::Parameter& parameter() const { return m_parameter; }
    Kind kind() const { return m_kind; }
    // The slider or knob; none for the other kinds.
    QAbstractSlider* slider() const { return m_slider; }
    QCheckBox* toggle() const { return m_toggle; }
    QComboBox* choice() const { return m_choice; }
    // None for a toggle or a choice.
    QLabel* readout() const { return m_readout; }

    // Shows the parameter's value without setting it again; a control the user holds is left alone.
    void syncFromParameter();

private:
    void userMovedTo(int position);
    void userToggled(bool on);
    void userChose(int index);
    void showValue(float value);

    au::Parameter& m_parameter;
    Kind m_kind;
    QAbstractSlider* m_slider = nullptr;
    QCheckBox* m_toggle = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_readout = nullptr;
};

} // namespace olbrix
