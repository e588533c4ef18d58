#pragma once

#include "app/shell/StylePair.h"
#include "app/shell/ViewStyle.h"

namespace olbrix {

// What the pair menu's choice of `style` for `slot` leaves: the new pair, and the current style,
// which becomes the assigned one only when the old current style left the pair.
struct PairAssignment {
    StylePair pair;
    ViewStyle current;

    friend bool operator==(const PairAssignment&, const PairAssignment&) = default;
};

PairAssignment assignStyle(ViewStyle current, const StylePair& pair, ViewStyle style, StylePair::Slot slot);

} // namespace olbrix
