/*
 * Settles and stores a unit's value in one relaxed atomic, so neither side ever waits for the
 * other. Values that are set pass through setValue and come out clamped, then listed or whole;
 * values the effect reports go through report and are kept exactly as given. The constructor only
 * clamps the default.
 */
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
    float maxValue, float defaultValue, ParameterUnit unit, ParameterTraits traits)
    : m_address(address)
    , m_identifier(std::move(identifier))
    , m_name(std::move(name))
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_defaultValue(std::clamp(defaultValue, minValue, maxValue))
    , m_unit(unit)
    , m_traits(std::move(traits))
    , m_value(m_defaultValue)
{
}

void Parameter::setValue(float value)
{
    // NaN must be stopped here: its comparisons are all false, so clamp would hand it on.
    if (std::isnan(value) || m_traits.isReadOnly)
        return;
    float settled = std::clamp(value, m_minValue, m_maxValue);
    if (!m_traits.valueNames.empty()) {
        // On a tie the first listed value wins: with 0 and 1 listed, 0.5 settles to 0.
        const auto nearest = std::min_element(
            m_traits.valueNames.begin(), m_traits.valueNames.end(), [settled](const auto& a, const auto& b) {
                return std::abs(a.value - settled) < std::abs(b.value - settled);
            });
        settled = nearest->value;
    } else if (m_traits.isInteger && std::ceil(m_minValue) <= std::floor(m_maxValue)) {
        // The bounds round inward to stay in range: between 0.5 and 3.7, a set 3.7 rounds to 4 and
        // drops to 3.
        settled = std::clamp(std::round(settled), std::ceil(m_minValue), std::floor(m_maxValue));
    }
    m_value.store(settled, std::memory_order_relaxed);
}

void Parameter::report(float value) noexcept
{
    m_value.store(value, std::memory_order_relaxed);
}

} // namespace au
