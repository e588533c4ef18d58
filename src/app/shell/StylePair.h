#pragma once

#include "app/shell/ViewStyle.h"

#include <QString>

namespace olbrix {

// The two live styles of the main window, a left and a right slot, between which the user flips
// to compare. The two always differ.
class StylePair {
public:
    enum class Slot { a, b };

    // A `b` equal to `a` is replaced by console (or by canvas when `a` is canvas).
    StylePair(ViewStyle a, ViewStyle b);

    ViewStyle a() const { return m_a; }
    ViewStyle b() const { return m_b; }
    ViewStyle at(Slot slot) const { return slot == Slot::a ? m_a : m_b; }

    bool contains(ViewStyle style) const { return style == m_a || style == m_b; }

    // A new pair with `style` in `slot`; putting the other slot's style there swaps the two.
    StylePair setting(ViewStyle style, Slot slot) const;

    friend bool operator==(const StylePair&, const StylePair&) = default;

private:
    ViewStyle m_a;
    ViewStyle m_b;
};

// "Left" or "Right".
QString slotTitle(StylePair::Slot slot);

} // namespace olbrix
