/*
 * Keeps the two slots different through construction and through replacing one of them.
 */
#include "app/shell/StylePair.h"

namespace olbrix {

StylePair::StylePair(ViewStyle a, ViewStyle b)
    : m_a(a)
    , m_b(b != a ? b : (a == ViewStyle::canvas ? ViewStyle::console : ViewStyle::canvas))
{
}

StylePair StylePair::setting(ViewStyle style, Slot slot) const
{
    // With canvas left and console right, putting console left gives console left, canvas right.
    if (slot == Slot::a)
        return StylePair(style, m_b == style ? m_a : m_b);
    return StylePair(m_a == style ? m_b : m_a, style);
}

QString slotTitle(StylePair::Slot slot)
{
    return slot == StylePair::Slot::a ? QStringLiteral("Left") : QStringLiteral("Right");
}

} // namespace olbrix
