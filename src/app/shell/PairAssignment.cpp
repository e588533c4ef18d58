/*
 * Tests the current style against the new pair, so reassigning its slot can replace it.
 */
#include "app/shell/PairAssignment.h"

namespace olbrix {

PairAssignment assignStyle(ViewStyle current, const StylePair& pair, ViewStyle style, StylePair::Slot slot)
{
    const StylePair next = pair.setting(style, slot);
    return { next, next.contains(current) ? current : style };
}

} // namespace olbrix
