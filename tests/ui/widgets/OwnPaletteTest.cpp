#include "ui/widgets/OwnPalette.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// What qt6ct does to every widget when its colour scheme changes: its whole palette, set on each.
void desktopSetsItsPaletteOnEveryWidget(const QPalette& desktop)
{
    for (QWidget* widget : QApplication::allWidgets())
        widget->setPalette(desktop);
}

QPalette desktopPalette(const QColor& window, const QColor& text)
{
    QPalette palette;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        palette.setColor(
            QPalette::ColorRole(role), QPalette::ColorRole(role) == QPalette::WindowText ? text : window);
    return palette;
}

// A dark window of its own over a label that only dims its text: after the desktop set its
// palette on both, the window has its own colours back and the label its dimmed text over the
// window's, inheriting the rest again.
TEST(OwnPalette, RestoringPutsBackWhatEachWidgetChoseAndInheritsTheRest)
{
    QWidget window;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 234));
    OwnPalette::replace(window, dark);
    auto* dimmed = new QLabel(QStringLiteral("dim"), &window);
    OwnPalette::setColour(*dimmed, QPalette::WindowText, QColor(140, 140, 150));
    auto* plain = new QLabel(QStringLiteral("plain"), &window);

    desktopSetsItsPaletteOnEveryWidget(desktopPalette(Qt::white, Qt::black));
    ASSERT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white)) << "the desktop's change took";
    OwnPalette::restoreAll();

    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(20, 20, 24));
    EXPECT_EQ(dimmed->palette().color(QPalette::WindowText), QColor(140, 140, 150));
    EXPECT_EQ(dimmed->palette().color(QPalette::Window), QColor(20, 20, 24));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(230, 230, 234));
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetPalette));

    // Later changes of the window reach the label again.
    dark.setColor(QPalette::Window, QColor(30, 10, 10));
    OwnPalette::replace(window, dark);
    EXPECT_EQ(dimmed->palette().color(QPalette::Window), QColor(30, 10, 10));
    EXPECT_EQ(plain->palette().color(QPalette::Window), QColor(30, 10, 10));
}

// A colour set after the desktop's change is kept with the widget's own, not with the desktop's
// palette it was showing then.
TEST(OwnPalette, AColourSetOverTheDesktopsPaletteKeepsOnlyItself)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("text"), &window);
    desktopSetsItsPaletteOnEveryWidget(desktopPalette(Qt::white, Qt::black));
    OwnPalette::setColour(*label, QPalette::WindowText, Qt::red);
    EXPECT_TRUE(OwnPalette::of(*label).isBrushSet(QPalette::Active, QPalette::WindowText));
    EXPECT_FALSE(OwnPalette::of(*label).isBrushSet(QPalette::Active, QPalette::Window));
    EXPECT_TRUE(OwnPalette::shows(*label, QPalette::Active, QPalette::WindowText, Qt::red));
}

} // namespace
} // namespace olbrix
