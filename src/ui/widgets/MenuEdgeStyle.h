#pragma once

#include <QProxyStyle>

namespace olbrix {

// The desktop's style with a menu frame that shows: a popup menu wears the palette of the window
// it opens from, and the desktop style draws its edge a shade darker than that window, which on a
// dark window is no edge at all. This one draws the edge at the contrast a control's outline
// needs against the menu's own colour. Main thread only.
class MenuEdgeStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // The one instance, kept by the application object.
    static MenuEdgeStyle* shared();

    // The colour of a menu's edge in `palette`.
    static QColor edge(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;

private:
    MenuEdgeStyle() = default;
};

} // namespace olbrix
