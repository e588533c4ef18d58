/*
 * Builds the widgets for one plug-in parameter and keeps the two in step both ways. The
 * constructor makes at most one input widget, connects it to a handler that writes the parameter,
 * and ends with syncFromParameter to show the current value. Later syncs carry the parameter's
 * value back to the widgets with their signals blocked. Widget pointers left null tell the shared
 * code which parts this kind lacks.
 */
#include "ui/plugins/ParameterControl.h"

#include "ui/plugins/ParameterControlRules.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace olbrix {

namespace Rules = ParameterControlRules;

// The order of the tests decides: a read-only parameter gets a readout even if it is boolean or
// has named values, and named values win over the boolean unit. A knob is never picked here.
ParameterControl::Kind ParameterControl::genericKind(const au::Parameter& parameter)
{
    if (parameter.traits().isReadOnly)
        return Kind::readout;
    if (!parameter.traits().valueNames.empty())
        return Kind::choice;
    if (parameter.unit() == au::ParameterUnit::boolean)
        return Kind::toggle;
    return Kind::slider;
}

ParameterControl::ParameterControl(
    au::Parameter& parameter, Kind kind, const QString& caption, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_parameter(parameter)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("parameter.") + QString::fromStdString(parameter.identifier()));
    const bool row = kind != Kind::knob && kind != Kind::toggle && orientation == Qt::Horizontal;
    auto* layout = new QBoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);

    // A checkbox carries its own caption, so this kind returns before the label and readout are
    // made.
    if (kind == Kind::toggle) {
        m_toggle = new QCheckBox(caption, this);
        connect(m_toggle, &QCheckBox::toggled, this, &ParameterControl::userToggled);
        layout->addWidget(m_toggle);
        syncFromParameter();
        return;
    }
    auto* label = new QLabel(caption, this);
    label->setAlignment(row ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter);
    if (row)
        label->setMinimumWidth(110);
    layout->addWidget(label);
    if (kind == Kind::choice) {
        m_choice = new QComboBox(this);
        // Each item carries its value as data, which userChose writes and syncFromParameter
        // compares, so neither depends on the item's text.
        for (const auto& named : parameter.traits().valueNames)
            m_choice->addItem(QString::fromStdString(named.name), double(named.value));
        // `activated` comes only from the user's choice, not from setCurrentIndex.
        connect(m_choice, &QComboBox::activated, this, &ParameterControl::userChose);
        layout->addWidget(m_choice, 1);
        syncFromParameter();
        return;
    }
    if (kind == Kind::knob) {
        auto* dial = new QDial(this);
        dial->setNotchesVisible(true);
        m_slider = dial;
    } else if (kind != Kind::readout) {
        m_slider = new QSlider(orientation, this);
    }
    if (m_slider) {
        m_slider->setRange(0, Rules::kSteps);
        connect(m_slider, &QAbstractSlider::valueChanged, this, &ParameterControl::userMovedTo);
        layout->addWidget(m_slider, 1, row ? Qt::Alignment() : Qt::AlignHCenter);
    } else {
        layout->addStretch(1);
    }
    m_readout = new QLabel(this);
    m_readout->setAlignment(row ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignHCenter);
    if (row)
        m_readout->setMinimumWidth(72);
    layout->addWidget(m_readout);
    syncFromParameter();
}

void ParameterControl::syncFromParameter()
{
    const float value = m_parameter.value();
    // A handle being dragged stays under the pointer, though the readout below is still refreshed.
    if (m_slider && !m_slider->isSliderDown()) {
        // Unblocked, the move would reach userMovedTo and write back a value rounded to the
        // slider's steps: on a linear 0 to 1 range, 0.12345 sits at position 123 and would become
        // 0.123.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(Rules::position(value, m_parameter));
    }
    if (m_choice) {
        const QSignalBlocker blocker(m_choice);
        // The parameter may lie between the listed values, so the nearest is shown. A tie keeps
        // the earlier item: with 0 and 1 listed, 0.5 selects 0.
        int nearest = 0;
        for (int i = 1; i < m_choice->count(); ++i) {
            if (std::abs(m_choice->itemData(i).toFloat() - value)
                < std::abs(m_choice->itemData(nearest).toFloat() - value))
                nearest = i;
        }
        m_choice->setCurrentIndex(nearest);
    }
    if (m_toggle) {
        const QSignalBlocker blocker(m_toggle);
        // The midpoint counts as on, whatever the range: for -1 to 1, a value of 0 checks the box.
        m_toggle->setChecked(value >= (m_parameter.minValue() + m_parameter.maxValue()) / 2);
    }
    showValue(value);
}

void ParameterControl::userMovedTo(int position)
{
    m_parameter.setValue(Rules::value(position, m_parameter));
    // Reads the parameter again, so the readout shows what it now holds and not what was asked
    // for.
    showValue(m_parameter.value());
}

void ParameterControl::userChose(int index)
{
    m_parameter.setValue(m_choice->itemData(index).toFloat());
}

void ParameterControl::userToggled(bool on)
{
    m_parameter.setValue(on ? m_parameter.maxValue() : m_parameter.minValue());
}

void ParameterControl::showValue(float value)
{
    if (m_readout)
        m_readout->setText(Rules::valueText(value, m_parameter));
}

} // namespace olbrix
