/*
 * Gives the base style a stored palette of equal colours in place of the one in a slider's or
 * button panel's option. Both overrides go through kept(), so widgets with equal colours present
 * the same palette key; everything else passes through unchanged.
 */
#include "ui/widgets/SharedPaletteStyle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>

namespace olbrix {

namespace {
// A few appearances per desktop palette; the bound only stops a stream of colours.
constexpr std::size_t kMostKept = 16;
} // namespace

SharedPaletteStyle* SharedPaletteStyle::shared()
{
    // The QPointer goes null when the application object deletes its child, so a later call makes
    // a new style instead of returning a dangling pointer.
    static QPointer<SharedPaletteStyle> style;
    if (!style) {
        style = new SharedPaletteStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

const QPalette& SharedPaletteStyle::kept(const QPalette& palette) const
{
    // Equal colours, whatever group each copy draws in now (the caller sets that on its copy).
    const auto found = std::find(m_kept.begin(), m_kept.end(), palette);
    if (found != m_kept.end())
        return *found;
    // A 17th set of colours empties the list first. The returned reference lasts only until a
    // later call clears or grows the vector, so callers copy it at once.
    if (m_kept.size() >= kMostKept)
        m_kept.clear();
    return m_kept.emplace_back(palette);
}

void SharedPaletteStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        button && element == PE_PanelButtonCommand) {
        QStyleOptionButton shared = *button;
        shared.palette = kept(button->palette);
        // The stored palette keeps the group of whichever widget brought it first; without this a
        // disabled button could draw in active colours.
        shared.palette.setCurrentColorGroup(button->palette.currentColorGroup());
        QProxyStyle::drawPrimitive(element, &shared, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SharedPaletteStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        slider && control == CC_Slider) {
        QStyleOptionSlider shared = *slider;
        shared.palette = kept(slider->palette);
        shared.palette.setCurrentColorGroup(slider->palette.currentColorGroup());
        QProxyStyle::drawComplexControl(control, &shared, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace olbrix
