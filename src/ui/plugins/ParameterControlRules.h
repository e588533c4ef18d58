#pragma once

#include "platform/au/Parameter.h"

#include <QString>

namespace olbrix::ParameterControlRules {

// Every slider and knob runs over 0…kSteps.
inline constexpr int kSteps = 1000;

// Frequencies are spread logarithmically (a range that starts above zero), everything else
// linearly.
bool isLogarithmic(au::ParameterUnit unit, float minValue, float maxValue);
// The position of `value` (clamped to the range); 0 for an empty range.
int position(float value, float minValue, float maxValue, au::ParameterUnit unit);
// The value at `position` (clamped to 0…kSteps).
float value(int position, float minValue, float maxValue, au::ParameterUnit unit);
// The value with its unit, as the editor's readout shows it ("\u22126.0 dB", "440 Hz", "On").
QString valueText(float value, au::ParameterUnit unit);

// The same for a parameter, which may also say it is logarithmic (with a range above zero), whole
// ("3") or one of listed values (its name).
bool isLogarithmic(const au::Parameter& parameter);
int position(float value, const au::Parameter& parameter);
float value(int position, const au::Parameter& parameter);
QString valueText(float value, const au::Parameter& parameter);

} // namespace olbrix::ParameterControlRules
