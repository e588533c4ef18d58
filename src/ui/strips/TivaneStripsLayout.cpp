/*
 * Maps each layout to its texts and back; fromRawValue() compares against rawValue() itself, so
 * the two directions cannot drift apart.
 */
#include "ui/strips/TivaneStripsLayout.h"

namespace olbrix::TivaneStripsLayouts {

QString rawValue(TivaneStripsLayout layout)
{
    // Anything but rack falls to "tiers", so a further layout needs its own branch here.
    return layout == TivaneStripsLayout::rack ? QStringLiteral("rack") : QStringLiteral("tiers");
}

std::optional<TivaneStripsLayout> fromRawValue(const QString& raw)
{
    for (const TivaneStripsLayout layout : allCases)
        if (rawValue(layout) == raw)
            return layout;
    return std::nullopt;
}

QString caption(TivaneStripsLayout layout)
{
    return layout == TivaneStripsLayout::rack ? QStringLiteral("Mix rack") : QStringLiteral("Org chart");
}

} // namespace olbrix::TivaneStripsLayouts
