#pragma once

#include <QLatin1String>

// Which plug-in format an effect comes from. With the effect's id within that format it is the
// effect's identity (`AudioUnitDescriptor::componentFormat` and `id`), which slots and chain
// presets keep.
namespace olbrix::EffectFormat {

// The effects built into the platform layer, named by their type, subtype and manufacturer codes
// written "%08x:%08x:%08x".
inline constexpr QLatin1String builtin { "builtin" };
// Installed LV2 plug-ins, named by their URI.
inline constexpr QLatin1String lv2 { "lv2" };

} // namespace olbrix::EffectFormat
