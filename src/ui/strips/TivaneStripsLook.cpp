/*
 * Picks colours from a strip's or row's state by testing the states in order of precedence, so the
 * first that applies decides. Nothing is painted here.
 */
#include "ui/strips/TivaneStripsLook.h"

#include "ui/palettes/Tivane.h"
#include "ui/widgets/Contrast.h"

namespace olbrix::TivaneStripsLook {

QColor withOpacity(QColor colour, double opacity)
{
    // Replaces the alpha and does not multiply it: a colour already at 0.5 given 0.4 ends at 0.4.
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

Edge cardBorder(const QColor& tint, bool isSelected, bool isStranded)
{
    // Selection is tested first, so a selected stranded card keeps its tint and shows the
    // stranding by dashes alone.
    if (isSelected)
        return { tint, isStranded };
    if (isStranded)
        return { withOpacity(Tivane::bad, 0.45), true };
    return { Tivane::line, false };
}

SlotRowColours slotRow(const QColor& tint, bool filled, bool dimmed, bool alert)
{
    SlotRowColours colours;
    // Set before the labels, which are made readable against this very fill.
    colours.fill = filled && !dimmed ? Tivane::raised : Tivane::bg;
    if (alert) {
        colours.label = Tivane::bad;
        colours.edge = { withOpacity(Tivane::bad, 0.45), !filled };
    } else if (!filled) {
        colours.label = Contrast::readableOver(withOpacity(Tivane::dim, 0.6), colours.fill);
        colours.edge = { Tivane::line, true };
    } else if (dimmed) {
        colours.label = Contrast::readableOver(Tivane::dim, colours.fill);
        colours.edge = { withOpacity(tint, 0.18), false };
    } else {
        colours.label = Contrast::readableOver(withOpacity(Tivane::text, 0.88), colours.fill);
        colours.edge = { withOpacity(tint, 0.4), false };
    }
    return colours;
}

} // namespace olbrix::TivaneStripsLook
