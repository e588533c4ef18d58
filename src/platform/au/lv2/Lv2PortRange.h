#pragma once

#include "platform/au/lv2/Lv2PluginFacts.h"

namespace au::lv2 {

struct PortRange {
    float minimum;
    float maximum;
    float defaultValue;

    friend bool operator==(const PortRange&, const PortRange&) = default;
};

// The range a control port's parameter gets. Missing bounds: 0 and 1 (a toggle always 0…1); an
// empty or inverted range gets room of 1 above its minimum; bounds given as fractions of the
// sample rate are scaled by `sampleRate`; a missing default is the minimum; the default is
// clamped into the range. Pure.
PortRange portRange(const PortFacts& port, double sampleRate);

} // namespace au::lv2
