#pragma once

#include <QPalette>
#include <QProxyStyle>
#include <vector>

namespace olbrix {

// The desktop's style, handed one palette object for each set of colours when it draws a slider or
// a button's panel. A widget with colours of its own gets a palette object of its own, new each time
// the widget is made, and the style caches those drawings under that object's serial number; Qt 6.4
// keeps each such key after the drawing is gone, so a window made again and again grew by them. For
// such widgets in windows opened often. Main thread only.
class SharedPaletteStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // The one instance, kept by the application object.
    static SharedPaletteStyle* shared();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;

private:
    SharedPaletteStyle() = default;

    // The palette object kept for `palette`'s colours.
    const QPalette& kept(const QPalette& palette) const;

    mutable std::vector<QPalette> m_kept;
};

} // namespace olbrix
