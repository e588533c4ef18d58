/*
 * Lists the built-in effects as `Component` values. Each row pairs an `Entry` with the unit class
 * that `make` is instantiated for, and `make` turns the row into a description, display texts and
 * an instantiator. No unit is built while listing; that happens when an instantiator is called.
 */
#include "platform/au/BuiltInEffects.h"

#include "platform/au/effects/CompressorUnit.h"
#include "platform/au/effects/DelayUnit.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/au/effects/LimiterUnit.h"
#include "platform/au/effects/ParametricEQUnit.h"
#include "platform/au/effects/ReverbUnit.h"
#include "platform/au/effects/TremoloUnit.h"

namespace au {

namespace {

constexpr const char* kOsselName = "Ossel Audio";
constexpr const char* kPelloryName = "Pellory Sound";

// One row of the list; the initialisers in `builtInEffects` give their values in this field order.
// The version is held twice, as text and as a number with one byte each for the second and third
// parts: 1.2.0 is 0x10200, so both must change together.
struct Entry {
    FourCharCode type;
    FourCharCode subtype;
    FourCharCode manufacturer;
    bool isV3;
    const char* name;
    const char* maker;
    const char* version;
    std::uint32_t versionNumber;
    bool isSandboxSafe;
    bool hasCustomView;
};

template <typename Unit> Component make(const Entry& entry)
{
    const ComponentDescription description { entry.type, entry.subtype, entry.manufacturer,
        entry.isV3 ? kComponentFlagIsV3 : 0u, 0 };
    // Copied out because the instantiator outlives `entry`, a temporary of the calling expression;
    // each call of it makes a new unit.
    const std::uint32_t version = entry.versionNumber;
    return Component {
        description,
        entry.name,
        entry.maker,
        entry.version,
        entry.isSandboxSafe,
        entry.hasCustomView,
        Component::immediate([description, version] { return std::make_shared<Unit>(description, version); }),
    };
}

} // namespace

std::vector<Component> builtInEffects()
{
    // For a query that fits several rows, `ComponentManager::firstComponent` gives the earliest,
    // so reordering can change which effect loads.
    return {
        make<GainUnit>({ kTypeEffect, kSubtypeTrim, kManufacturerOssel, false, "Trim", kOsselName, "1.2.0",
            0x10200, true, false }),
        make<ParametricEQUnit>({ kTypeEffect, kSubtypeParametricEQ, kManufacturerOssel, true, "Parametric EQ",
            kOsselName, "2.0.1", 0x20001, true, true }),
        make<LimiterUnit>({ kTypeEffect, kSubtypeLimiter, kManufacturerOssel, false, "Brickwall Limiter",
            kOsselName, "1.0.4", 0x10004, false, true }),
        make<DelayUnit>({ kTypeEffect, kSubtypeDelay, kManufacturerPellory, false, "Echo Delay", kPelloryName,
            "3.1.0", 0x30100, false, false }),
        make<CompressorUnit>({ kTypeEffect, kSubtypeCompressor, kManufacturerPellory, true,
            "Look-Ahead Compressor", kPelloryName, "1.4.2", 0x10402, true, true }),
        make<ReverbUnit>({ kTypeEffect, kSubtypeReverb, kManufacturerPellory, true, "Hall Reverb",
            kPelloryName, "0.9.0", 0x00900, true, false }),
        make<TremoloUnit>({ kTypeMusicEffect, kSubtypeTremolo, kManufacturerPellory, false, "Tremolo",
            kPelloryName, "1.0.0", 0x10000, false, true }),
    };
}

} // namespace au
