#include "platform/au/Parameter.h"

#include <algorithm>
#include <cmath>

namespace au {

const char* parameterUnitText(ParameterUnit unit)
{
    switch (unit) {
    case ParameterUnit::decibels:
        return "dB";
    case ParameterUnit::hertz:
        return "Hz";
    case ParameterUnit::milliseconds:
        return "ms";
    case ParameterUnit::percent:
        return "%";
    case ParameterUnit::ratio:
        return ":1";
    case ParameterUnit::generic:
    case ParameterUnit::boolean:
        break;
    }
    return "";
}

Parameter::Parameter(ParameterAddress address, std::string identifier, std::string name, float minValue,
    float maxValue, float defaultValue, ParameterUnit unit)
    : m_address(address)
    , m_identifier(std::move(identifier))
    , m_name(std::move(name))
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_defaultValue(std::clamp(defaultValue, minValue, maxValue))
    , m_unit(unit)
    , m_value(m_defaultValue)
{
}

void Parameter::setValue(float value)
{
    if (std::isnan(value))
        return;
    m_value.store(std::clamp(value, m_minValue, m_maxValue), std::memory_order_relaxed);
}

} // namespace au
