/*
 * Builds the dark palette afresh on each call by mapping the Tivane colours onto Qt's palette
 * roles; the caller gets its own copy to adjust.
 */
#include "ui/shell/DarkAppearance.h"

#include "ui/palettes/Tivane.h"

namespace olbrix {

QPalette darkAppearancePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Tivane::panel);
    palette.setColor(QPalette::WindowText, Tivane::text);
    palette.setColor(QPalette::Base, Tivane::bg);
    palette.setColor(QPalette::AlternateBase, Tivane::raised);
    palette.setColor(QPalette::Text, Tivane::text);
    palette.setColor(QPalette::PlaceholderText, Tivane::dim);
    palette.setColor(QPalette::Button, Tivane::raised);
    palette.setColor(QPalette::ButtonText, Tivane::text);
    palette.setColor(QPalette::BrightText, Tivane::accentSoft);
    // darker(300) divides the colour's brightness by three, leaving a deep accent behind the
    // unchanged text colour.
    palette.setColor(QPalette::Highlight, Tivane::accent.darker(300));
    palette.setColor(QPalette::HighlightedText, Tivane::text);
    palette.setColor(QPalette::ToolTipBase, Tivane::raised);
    palette.setColor(QPalette::ToolTipText, Tivane::text);
    palette.setColor(QPalette::Light, Tivane::lineSoft);
    palette.setColor(QPalette::Midlight, Tivane::line);
    palette.setColor(QPalette::Mid, Tivane::line);
    palette.setColor(QPalette::Dark, Tivane::bg);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, Tivane::accent);
    // setColor without a group writes the Active, Inactive and Disabled groups alike, so these
    // three have to come after the general calls above, or those would overwrite the dimmed text.
    palette.setColor(QPalette::Disabled, QPalette::Text, Tivane::dim);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Tivane::dim);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Tivane::dim);
    return palette;
}

} // namespace olbrix
