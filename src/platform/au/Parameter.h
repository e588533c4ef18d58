#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace au {

using ParameterAddress = std::uint64_t;

// What a parameter's number means, for the generic editor's labels.
enum class ParameterUnit { generic, decibels, hertz, milliseconds, percent, ratio, boolean };

// The short label shown after a value ("dB", "Hz"); empty for generic values.
const char* parameterUnitText(ParameterUnit unit);

// One automatable value of a unit. The main thread sets it; the render thread reads it
// through an atomic, so a change reaches the audio without a lock.
class Parameter {
public:
    Parameter(ParameterAddress address, std::string identifier, std::string name, float minValue,
        float maxValue, float defaultValue, ParameterUnit unit);

    ParameterAddress address() const { return m_address; }
    const std::string& identifier() const { return m_identifier; }
    const std::string& name() const { return m_name; }
    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    float defaultValue() const { return m_defaultValue; }
    ParameterUnit unit() const { return m_unit; }

    // Any thread (the render thread reads it every block).
    float value() const { return m_value.load(std::memory_order_relaxed); }
    // Main thread. Clamped to the range; a value that is not a number is ignored.
    void setValue(float value);

private:
    ParameterAddress m_address;
    std::string m_identifier;
    std::string m_name;
    float m_minValue;
    float m_maxValue;
    float m_defaultValue;
    ParameterUnit m_unit;
    std::atomic<float> m_value;
};

} // namespace au
