#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/FourCharCode.h"
#include "platform/engine/EffectNode.h"

#include <memory>

namespace olbrix::test {

/// Loads the installed built-in effect with this subtype and waits (bounded) for it; none when it
/// does not load. Main thread.
std::shared_ptr<au::AudioUnit> loadBuiltInEffect(au::FourCharCode subtype);

/// The same, wrapped in the graph node that plays it.
std::shared_ptr<engine::EffectNode> builtInEffectNode(au::FourCharCode subtype);

/// A built-in trim set to `decibels`.
std::shared_ptr<engine::EffectNode> trimNode(float decibels);

} // namespace olbrix::test
