#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace au {

using ParameterAddress = std::uint64_t;

// What a parameter's number means, for the generic editor's labels.
enum class ParameterUnit { generic, decibels, hertz, milliseconds, percent, ratio, boolean };

// The short label shown after a value ("dB", "Hz"); empty for generic values.
const char* parameterUnitText(ParameterUnit unit);

// A named value of a parameter that takes only listed values ("Low shelf" = 1).
struct ParameterValueName {
    float value;
    std::string name;

    friend bool operator==(const ParameterValueName&, const ParameterValueName&) = default;
};

// How a parameter moves and who sets it, beyond its range and unit. The defaults describe a
// continuous value the user sets.
struct ParameterTraits {
    // Whole numbers only: set values are rounded.
    bool isInteger = false;
    // A slider spreads it logarithmically (the range must start above zero).
    bool isLogarithmic = false;
    // The effect reports it (a meter, a gain reduction): only the render thread sets it.
    bool isReadOnly = false;
    // When not empty, the only values it takes, in display order.
    std::vector<ParameterValueName> valueNames;
};

// One automatable value of a unit. The main thread sets it; the render thread reads it
// through an atomic, so a change reaches the audio without a lock.
class Parameter {
public:
    Parameter(ParameterAddress address, std::string identifier, std::string name, float minValue,
        float maxValue, float defaultValue, ParameterUnit unit, ParameterTraits traits = {});

    ParameterAddress address() const { return m_address; }
    const std::string& identifier() const { return m_identifier; }
    const std::string& name() const { return m_name; }
    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    float defaultValue() const { return m_defaultValue; }
    ParameterUnit unit() const { return m_unit; }
    const ParameterTraits& traits() const { return m_traits; }

    // Any thread (the render thread reads it every block).
    float value() const { return m_value.load(std::memory_order_relaxed); }
    // Main thread. Clamped to the range (rounded when whole, the nearest listed value when listed);
    // a value that is not a number is ignored, and so is any value of a read-only parameter.
    void setValue(float value);
    // Render thread, for a read-only parameter: what the effect reports. No allocation or lock.
    void report(float value) noexcept;

private:
    ParameterAddress m_address;
    std::string m_identifier;
    std::string m_name;
    float m_minValue;
    float m_maxValue;
    float m_defaultValue;
    ParameterUnit m_unit;
    ParameterTraits m_traits;
    std::atomic<float> m_value;
};

} // namespace au
