/*
 * Gives each style its fixed texts and finds the style that a stored text names. Both directions
 * read the same table, so a raw text written for a style is the one matched later.
 */
#include "app/shell/ViewStyle.h"

namespace olbrix {

namespace {

struct StyleTexts {
    const char* raw;
    const char* title;
    const char* systemImage;
    const char* blurb; // UTF-8: the separator is a middle dot
};

const StyleTexts& texts(ViewStyle style)
{
    // Rows are picked by the enumerator's number, so they must stand in ViewStyle's order: routing
    // is 2 and reads the third row.
    static const StyleTexts table[] = {
        { "canvas", "Canvas", "square.grid.3x3.topleft.filled", "Product \u00B7 node graph" },
        { "console", "Console", "list.bullet.rectangle", "Native list \u00B7 bench fallback" },
        { "routing", "Routing", "point.topleft.down.to.point.bottomright.curvepath",
            "Experimental \u00B7 diagram" },
        { "strips", "Strips", "slider.vertical.3", "Experimental \u00B7 strips" },
    };
    return table[static_cast<int>(style)];
}

} // namespace

QString rawValue(ViewStyle style)
{
    return QString::fromUtf8(texts(style).raw);
}

std::optional<ViewStyle> viewStyleFromRawValue(const QString& text)
{
    // A style left out of kAllViewStyles would not be found here, even with a row in the table.
    for (ViewStyle style : kAllViewStyles) {
        if (text == rawValue(style))
            return style;
    }
    return std::nullopt;
}

QString title(ViewStyle style)
{
    return QString::fromUtf8(texts(style).title);
}

QString systemImage(ViewStyle style)
{
    return QString::fromUtf8(texts(style).systemImage);
}

QString blurb(ViewStyle style)
{
    return QString::fromUtf8(texts(style).blurb);
}

} // namespace olbrix
