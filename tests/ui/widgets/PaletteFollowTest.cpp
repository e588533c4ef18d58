#include "ui/widgets/PaletteFollow.h"

#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

QPalette appearance(const QColor& window, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

const QPalette light = appearance(QColor(0xf0, 0xf0, 0xf0), QColor(0x10, 0x10, 0x10));
const QPalette dark = appearance(QColor(0x20, 0x20, 0x24), QColor(0xf2, 0xf2, 0xf2));

// A text colour given as a rule of the palette follows the window it stands in: when that
// window's palette changes, when it moves to another window, and when a later rule replaces it.
TEST(PaletteFollow, ATextColourRuleFollowsThePaletteAroundIt)
{
    QWidget window;
    window.setPalette(light);
    auto* label = new QLabel(QStringLiteral("secondary"), &window);
    PaletteFollow::textColour(*label, WidgetStyle::secondary);
    const auto shown = [label] { return label->palette().color(QPalette::WindowText); };
    EXPECT_EQ(shown(), WidgetStyle::secondary(light));

    window.setPalette(dark);
    EXPECT_EQ(shown(), WidgetStyle::secondary(dark));
    EXPECT_EQ(label->palette().color(QPalette::Window), dark.color(QPalette::Window));

    // Its own colour is no part of what the rule reads: a second change gives the same shade.
    window.setPalette(light);
    window.setPalette(dark);
    EXPECT_EQ(shown(), WidgetStyle::secondary(dark));

    QWidget other;
    other.setPalette(light);
    label->setParent(&other);
    EXPECT_EQ(shown(), WidgetStyle::secondary(light));

    PaletteFollow::textColour(*label, WidgetStyle::tertiary);
    EXPECT_EQ(shown(), WidgetStyle::tertiary(light));
    other.setPalette(dark);
    EXPECT_EQ(shown(), WidgetStyle::tertiary(dark)) << "the later rule alone";
    EXPECT_EQ(label->findChildren<QObject*>().size(), 1) << "one follower for the text colour";
}

TEST(PaletteFollow, AFollowerRunsNowAndOncePerChangeNotForWhatItSetsItself)
{
    QWidget window;
    window.setPalette(light);
    auto* label = new QLabel(&window);
    int runs = 0;
    PaletteFollow::follow(*label, [&] {
        ++runs;
        WidgetStyle::setTextColour(label, label->parentWidget()->palette().color(QPalette::Window).darker());
    });
    EXPECT_EQ(runs, 1);
    window.setPalette(dark);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), dark.color(QPalette::Window).darker());
}

} // namespace
} // namespace olbrix
