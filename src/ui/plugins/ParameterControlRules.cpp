/*
 * Converts parameter values to control positions and back, and turns values into readout text.
 * positionOn and valueOn hold the arithmetic and undo each other up to the rounding to whole
 * steps; the public overloads supply the range and decide whether it is logarithmic. That decision
 * demands a range starting above zero, because both formulas divide by the minimum. For text,
 * figureText formats the number and unit, and valueText then puts in the proper minus sign.
 */
#include "ui/plugins/ParameterControlRules.h"

#include "app/view/FigureText.h"

#include <algorithm>
#include <cmath>

namespace olbrix::ParameterControlRules {

namespace {

int positionOn(float value, float minValue, float maxValue, bool logarithmic)
{
    // Written as a negation so that a NaN bound is caught along with an empty or reversed range,
    // for which std::clamp is undefined. A NaN value would pass through the clamp and has no
    // meaningful rounding.
    if (!(maxValue > minValue) || std::isnan(value))
        return 0;
    const float v = std::clamp(value, minValue, maxValue);
    // On a logarithmic 20 to 20000 range, 200 gives log 10 / log 1000, a third, hence position
    // 333. On a linear -60 to 0 range, -15 gives 45 / 60, hence position 750.
    const double fraction = logarithmic
        ? std::log(double(v) / minValue) / std::log(double(maxValue) / minValue)
        : (double(v) - minValue) / (double(maxValue) - minValue);
    return int(std::lround(fraction * kSteps));
}

float valueOn(int position, float minValue, float maxValue, bool logarithmic)
{
    if (!(maxValue > minValue))
        return minValue;
    const double fraction = double(std::clamp(position, 0, kSteps)) / kSteps;
    // The inverse of the logarithmic fraction: halfway along 20 to 20000, position 500, gives 20 ×
    // √1000, about 632, and not the arithmetic middle.
    if (logarithmic)
        return float(minValue * std::pow(double(maxValue) / minValue, fraction));
    return float(minValue + fraction * (double(maxValue) - minValue));
}

// A value as its unit prints it, a negative one with a hyphen.
QString figureText(float value, au::ParameterUnit unit)
{
    switch (unit) {
    case au::ParameterUnit::decibels:
        return QString::number(value, 'f', 1) + QStringLiteral(" dB");
    case au::ParameterUnit::hertz:
        // Large frequencies change unit: 440 reads "440 Hz", 1500 reads "1.50 kHz".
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

} // namespace

bool isLogarithmic(au::ParameterUnit unit, float minValue, float maxValue)
{
    return unit == au::ParameterUnit::hertz && minValue > 0 && maxValue > minValue;
}

int position(float value, float minValue, float maxValue, au::ParameterUnit unit)
{
    return positionOn(value, minValue, maxValue, isLogarithmic(unit, minValue, maxValue));
}

float value(int position, float minValue, float maxValue, au::ParameterUnit unit)
{
    return valueOn(position, minValue, maxValue, isLogarithmic(unit, minValue, maxValue));
}

bool isLogarithmic(const au::Parameter& parameter)
{
    const float low = parameter.minValue();
    const float high = parameter.maxValue();
    // The parameter's own flag can make any unit logarithmic, but under the same condition on the
    // range, since the formulas need it.
    return isLogarithmic(parameter.unit(), low, high)
        || (parameter.traits().isLogarithmic && low > 0 && high > low);
}

int position(float value, const au::Parameter& parameter)
{
    return positionOn(value, parameter.minValue(), parameter.maxValue(), isLogarithmic(parameter));
}

float value(int position, const au::Parameter& parameter)
{
    const float v = valueOn(position, parameter.minValue(), parameter.maxValue(), isLogarithmic(parameter));
    // Rounding comes after the mapping, so many positions share one whole value: on a linear 0 to
    // 3 range, position 400 gives 1.2 and so 1, position 500 gives 1.5 and so 2.
    return parameter.traits().isInteger ? std::round(v) : v;
}

QString valueText(float value, const au::Parameter& parameter)
{
    const auto& names = parameter.traits().valueNames;
    if (!names.empty()) {
        // The first of equally near names wins, as in ParameterControl's combo box, so text and
        // selection agree.
        const auto nearest
            = std::min_element(names.begin(), names.end(), [value](const auto& a, const auto& b) {
                  return std::abs(a.value - value) < std::abs(b.value - value);
              });
        return QString::fromStdString(nearest->name);
    }
    // Only a whole number without a unit prints bare; with a unit it keeps that unit's format, so
    // 3 milliseconds reads "3.0 ms".
    if (parameter.traits().isInteger && parameter.unit() == au::ParameterUnit::generic)
        return FigureText::withMinusSign(QString::number(std::lround(value)));
    return valueText(value, parameter.unit());
}

QString valueText(float value, au::ParameterUnit unit)
{
    return FigureText::withMinusSign(figureText(value, unit));
}

} // namespace olbrix::ParameterControlRules
