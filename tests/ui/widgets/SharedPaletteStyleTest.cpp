#include "ui/widgets/SharedPaletteStyle.h"

#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Each colour group its own colours, so a drawing in the wrong group shows.
QPalette threeGroups()
{
    QPalette palette;
    const struct {
        QPalette::ColorGroup group;
        QColor button, highlight, text;
    } groups[] = {
        { QPalette::Active, QColor(0x30, 0x60, 0xc0), QColor(0x20, 0xc0, 0x60), Qt::white },
        { QPalette::Inactive, QColor(0x60, 0x30, 0x90), QColor(0xc0, 0x90, 0x20), Qt::yellow },
        { QPalette::Disabled, QColor(0x80, 0x80, 0x80), QColor(0x90, 0x20, 0x20), Qt::black },
    };
    for (const auto& g : groups) {
        palette.setColor(g.group, QPalette::Button, g.button);
        palette.setColor(g.group, QPalette::Highlight, g.highlight);
        palette.setColor(g.group, QPalette::ButtonText, g.text);
    }
    return palette;
}

// A slider and a button drawn through it look as the desktop style draws them, enabled and then
// disabled: the one palette object it keeps for a set of colours must not carry the enabled
// drawing's colour group into the disabled one.
TEST(SharedPaletteStyle, DrawsAsTheDesktopStyleInEachState)
{
    const struct {
        const char* what;
        std::function<QWidget*()> make;
    } cases[] = {
        { "slider",
            [] {
                auto* slider = new QSlider(Qt::Horizontal);
                slider->setRange(0, 100);
                slider->setValue(40);
                slider->resize(120, 24);
                return slider;
            } },
        { "button",
            [] {
                auto* button = new QPushButton(QStringLiteral("Refresh"));
                button->resize(90, 30);
                return button;
            } },
    };
    for (const auto& c : cases) {
        for (const bool enabled : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (enabled ? ", enabled" : ", disabled"));
            const std::unique_ptr<QWidget> widget(c.make());
            widget->setPalette(threeGroups());
            widget->setEnabled(enabled);
            const QImage desktop = widget->grab().toImage();
            widget->setStyle(SharedPaletteStyle::shared());
            const QImage shared = widget->grab().toImage();
            EXPECT_TRUE(shared == desktop) << "drawn otherwise than the desktop style draws it";
        }
    }
}

} // namespace
} // namespace olbrix
