/*
 * Builds a unit's parameter list and searches it from the front. Each parameter has its own
 * allocation, so a reference returned by add survives later additions. Duplicate addresses or
 * identifiers are not refused: lookups give the first one added, or null when nothing matches.
 */
#include "platform/au/ParameterTree.h"

namespace au {

Parameter& ParameterTree::add(ParameterAddress address, std::string identifier, std::string name,
    float minValue, float maxValue, float defaultValue, ParameterUnit unit, ParameterTraits traits)
{
    m_parameters.push_back(std::make_unique<Parameter>(address, std::move(identifier), std::move(name),
        minValue, maxValue, defaultValue, unit, std::move(traits)));
    return *m_parameters.back();
}

Parameter* ParameterTree::parameter(ParameterAddress address) const
{
    for (const auto& p : m_parameters) {
        if (p->address() == address)
            return p.get();
    }
    return nullptr;
}

Parameter* ParameterTree::parameter(std::string_view identifier) const
{
    for (const auto& p : m_parameters) {
        if (p->identifier() == identifier)
            return p.get();
    }
    return nullptr;
}

} // namespace au
