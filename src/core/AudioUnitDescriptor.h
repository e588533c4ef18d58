#pragma once

#include "core/EffectFormat.h"

#include <QString>
#include <cstdint>

namespace olbrix {

// One installed effect as the catalogue lists it.
struct AudioUnitDescriptor {
    // The effect's id within `componentFormat`: for a built-in effect its type, subtype and
    // manufacturer codes as "%08x:%08x:%08x" (`componentID`), for an LV2 plug-in its URI.
    QString id;
    QString name;
    QString manufacturer;
    QString typeLabel;
    bool isV3;
    bool isSandboxSafe;
    bool hasCustomView;
    QString version;
    QString componentFormat = EffectFormat::builtin;
    // Why it cannot be loaded, once that is known (e.g. its binary did not open earlier in this
    // run); empty while it may be. Listed, never offered.
    QString unavailableReason {};
    // It has a side-chain input, which hears silence: the mix routes nothing to it.
    bool hasSilentSideChain = false;

    bool isAvailable() const { return unavailableReason.isEmpty(); }

    // What the plug-in browser and the generic editor say of an effect with a silent side-chain.
    static QString silentSideChainNote();

    // "LV2" for an LV2 plug-in, "Built-in" for a built-in effect.
    QString formatBadge() const;

    // The id of the built-in effect with the given codes, in the form of `id`.
    static QString componentID(std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer);

    friend bool operator==(const AudioUnitDescriptor&, const AudioUnitDescriptor&) = default;
};

size_t qHash(const AudioUnitDescriptor& descriptor, size_t seed = 0) noexcept;

} // namespace olbrix
