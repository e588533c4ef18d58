#pragma once

#include "platform/au/Parameter.h"

#include <memory>
#include <string_view>
#include <vector>

namespace au {

// A unit's parameters in display order, fixed when the unit is made. The generic editor
// lists them; lookups are main-thread conveniences.
class ParameterTree {
public:
    ParameterTree() = default;
    ParameterTree(const ParameterTree&) = delete;
    ParameterTree& operator=(const ParameterTree&) = delete;

    // Not thread-safe: only while the unit is being built.
    Parameter& add(ParameterAddress address, std::string identifier, std::string name, float minValue,
        float maxValue, float defaultValue, ParameterUnit unit, ParameterTraits traits = {});

    std::size_t size() const { return m_parameters.size(); }
    Parameter& at(std::size_t index) { return *m_parameters.at(index); }
    const Parameter& at(std::size_t index) const { return *m_parameters.at(index); }

    Parameter* parameter(ParameterAddress address) const;
    Parameter* parameter(std::string_view identifier) const;

private:
    std::vector<std::unique_ptr<Parameter>> m_parameters;
};

} // namespace au
