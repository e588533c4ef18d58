/*
 * Loads built-in audio units for tests and wraps them in engine nodes. Loading is asynchronous, so
 * loadBuiltInEffect blocks on a future, and the two node functions build on it and pass its null
 * on.
 */
#include "support/BuiltInEffects.h"

#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"

#include <chrono>
#include <future>

namespace olbrix::test {

std::shared_ptr<au::AudioUnit> loadBuiltInEffect(au::FourCharCode subtype)
{
    au::ComponentDescription description;
    // Type left open: the built-ins are effects and music effects.
    description.subtype = subtype;
    // The callback holds its own share of the promise, so it can still set the value if it runs
    // after the wait below has given up and this function has returned.
    auto promise = std::make_shared<std::promise<std::shared_ptr<au::AudioUnit>>>();
    auto future = promise->get_future();
    au::AudioUnit::instantiate(description, au::kInstantiationNoOptions,
        [promise](std::shared_ptr<au::AudioUnit> unit, std::optional<au::Error>) {
            promise->set_value(std::move(unit));
        });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return nullptr;
    return future.get();
}

std::shared_ptr<engine::EffectNode> builtInEffectNode(au::FourCharCode subtype)
{
    auto unit = loadBuiltInEffect(subtype);
    return unit ? engine::EffectNode::make(unit) : nullptr;
}

std::shared_ptr<engine::EffectNode> trimNode(float decibels)
{
    auto unit = loadBuiltInEffect(au::kSubtypeTrim);
    if (!unit)
        return nullptr;
    if (auto* gain = unit->parameterTree().parameter(au::GainUnit::kGain))
        gain->setValue(decibels);
    return engine::EffectNode::make(unit);
}

} // namespace olbrix::test
