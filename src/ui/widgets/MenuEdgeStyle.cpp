#include "ui/widgets/MenuEdgeStyle.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace olbrix {

namespace {
// What a control's outline needs against what is beside it to be seen.
constexpr double kEdgeContrast = 3.0;
} // namespace

MenuEdgeStyle* MenuEdgeStyle::shared()
{
    static QPointer<MenuEdgeStyle> style;
    if (!style) {
        style = new MenuEdgeStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

QColor MenuEdgeStyle::edge(const QPalette& palette)
{
    // Against the window the menu opens over and the menu's own body, which desktop styles fill
    // with the window or a shade of the base colour.
    const QColor window = palette.color(QPalette::Window);
    const QColor body = palette.color(QPalette::Base).lighter(108);
    return Contrast::readableInk(
        Contrast::readableOver(WidgetStyle::quaternary(palette), window, kEdgeContrast), body, kEdgeContrast);
}

void MenuEdgeStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Styles draw the edge with the frame or with the panel; drawn over either.
    if ((element != PE_FrameMenu && element != PE_PanelMenu) || !option)
        return;
    painter->save();
    painter->setPen(edge(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace olbrix
