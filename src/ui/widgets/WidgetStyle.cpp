/*
 * Derives the views' fonts from the application font's size and their colours from the palette
 * passed in, so nothing is stored and a caller asks again after either changes. Text shades are
 * strengthened until they pass a contrast check, fills keep a fixed opacity, and fixed inks are
 * adjusted in turn for each background they may lie on.
 */
#include "ui/widgets/WidgetStyle.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace olbrix::WidgetStyle {
namespace {

// Sizes relative to the body font, in the proportions of the desktop's text styles.
QFont sized(QFont font, double factor)
{
    // pointSizeF() is -1 for a font set in pixels, hence the fallback of 10. With a 10 pt body
    // font, caption's factor of 0.85 gives 8.5 pt. Fixed-width fonts are scaled from this same
    // base, not from their own size.
    const double base = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10.0;
    font.setPointSizeF(base * factor);
    return font;
}

QFont mono()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QColor shade(const QPalette& palette, double alpha)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(float(alpha));
    return c;
}

// A shade for text: at least `alpha`, and as much more as it takes to read at 4.5:1 on the window
// and on the quinary fill of a card laid over it.
QColor textShade(const QPalette& palette, double alpha)
{
    const QColor window = palette.color(QPalette::Window);
    // The same 0.08 as quinary(), and as in readableOn(); the three must change together, or text
    // is checked against a card colour that is not the one drawn.
    const QColor card = Contrast::shownOver(shade(palette, 0.08), window);
    // Tertiary text, for example, tries 0.30, 0.31 and so on, and the first shade that passes on
    // both backgrounds wins. If none does, the full text colour is used, whatever its ratio.
    for (; alpha < 1.0; alpha += 0.01) {
        const QColor c = shade(palette, alpha);
        if (Contrast::ratio(Contrast::shownOver(c, window), window) >= Contrast::kReadable
            && Contrast::ratio(Contrast::shownOver(c, card), card) >= Contrast::kReadable)
            return c;
    }
    return shade(palette, 1.0);
}

} // namespace

QFont caption()
{
    return sized(QApplication::font(), 0.85);
}
QFont captionMono()
{
    return sized(mono(), 0.85);
}
QFont caption2()
{
    return sized(QApplication::font(), 0.8);
}
QFont caption2Mono()
{
    return sized(mono(), 0.8);
}
QFont callout()
{
    return sized(QApplication::font(), 0.95);
}
QFont calloutMono()
{
    return sized(mono(), 0.95);
}
QFont bodyMono()
{
    return sized(mono(), 1.0);
}
QFont title2()
{
    return sized(QApplication::font(), 1.6);
}
QFont title3()
{
    return sized(QApplication::font(), 1.4);
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}
QColor secondary(const QPalette& palette)
{
    return textShade(palette, 0.55);
}
QColor tertiary(const QPalette& palette)
{
    return textShade(palette, 0.3);
}
QColor quaternary(const QPalette& palette)
{
    return shade(palette, 0.18);
}

QColor quinary(const QPalette& palette)
{
    return shade(palette, 0.08);
}

QColor readableOn(const QColor& ink, const QPalette& palette, double wanted)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor card = Contrast::shownOver(shade(palette, 0.08), window);
    // The card is itself the window colour with 8% of the text colour over it, so the ink fitted
    // to the window is the starting point for the card.
    return Contrast::readableInk(Contrast::readableOver(ink, window, wanted), card, wanted);
}

QColor readableOnButton(const QColor& ink, const QPalette& palette)
{
    const QColor button = palette.color(QPalette::Button);
    // lighter(130) multiplies the colour's HSV value by 1.3, standing for the lightest face; the
    // plain button colour is handled last.
    return Contrast::readableInk(
        Contrast::readableInk(readableOn(ink, palette), button.lighter(130)), button);
}

QColor barMaterial(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const double t = 0.05;
    // Mixed channel by channel into an opaque colour, unlike the translucent shades: a white
    // window with black text gives 0.95 in each channel.
    return QColor::fromRgbF(static_cast<float>(window.redF() * (1 - t) + text.redF() * t),
        static_cast<float>(window.greenF() * (1 - t) + text.greenF() * t),
        static_cast<float>(window.blueF() * (1 - t) + text.blueF() * t));
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        OwnPalette::setColour(*widget, role, colour);
}

} // namespace olbrix::WidgetStyle
