#include "ui/plugins/ParameterControlRules.h"

#include <algorithm>
#include <cmath>

namespace olbrix::ParameterControlRules {

bool isLogarithmic(au::ParameterUnit unit, float minValue, float maxValue)
{
    return unit == au::ParameterUnit::hertz && minValue > 0 && maxValue > minValue;
}

int position(float value, float minValue, float maxValue, au::ParameterUnit unit)
{
    if (!(maxValue > minValue) || std::isnan(value))
        return 0;
    const float v = std::clamp(value, minValue, maxValue);
    const double fraction = isLogarithmic(unit, minValue, maxValue)
        ? std::log(double(v) / minValue) / std::log(double(maxValue) / minValue)
        : (double(v) - minValue) / (double(maxValue) - minValue);
    return int(std::lround(fraction * kSteps));
}

float value(int position, float minValue, float maxValue, au::ParameterUnit unit)
{
    if (!(maxValue > minValue))
        return minValue;
    const double fraction = double(std::clamp(position, 0, kSteps)) / kSteps;
    if (isLogarithmic(unit, minValue, maxValue))
        return float(minValue * std::pow(double(maxValue) / minValue, fraction));
    return float(minValue + fraction * (double(maxValue) - minValue));
}

QString valueText(float value, au::ParameterUnit unit)
{
    switch (unit) {
    case au::ParameterUnit::decibels:
        return QString::number(value, 'f', 1) + QStringLiteral(" dB");
    case au::ParameterUnit::hertz:
        return value >= 1000 ? QString::number(value / 1000, 'f', 2) + QStringLiteral(" kHz")
                             : QString::number(value, 'f', 0) + QStringLiteral(" Hz");
    case au::ParameterUnit::milliseconds:
        return QString::number(value, 'f', 1) + QStringLiteral(" ms");
    case au::ParameterUnit::percent:
        return QString::number(value, 'f', 0) + QStringLiteral(" %");
    case au::ParameterUnit::ratio:
        return QString::number(value, 'f', 1) + QStringLiteral(":1");
    case au::ParameterUnit::boolean:
        return value >= 0.5f ? QStringLiteral("On") : QStringLiteral("Off");
    case au::ParameterUnit::generic:
        break;
    }
    return QString::number(value, 'f', 2);
}

} // namespace olbrix::ParameterControlRules
