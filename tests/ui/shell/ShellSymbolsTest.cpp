#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/shell/EngageToolbarButton.h"
#include "ui/shell/PairMenu.h"
#include "ui/shell/StylePicker.h"
#include "ui/symbols/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <cmath>

namespace olbrix {
namespace {

double luminance(const QColor& colour)
{
    const auto channel
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The symbol's colour (its most opaque pixel) against the toolbar's background.
double symbolContrast(QToolButton* button)
{
    const QImage image = button->icon().pixmap(18).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > ink.alpha())
                ink = image.pixelColor(x, y);
    if (ink.alpha() < 200)
        return 1.0; // nothing drawn
    ink.setAlpha(255);
    return contrast(ink, button->window()->palette().color(QPalette::Window));
}

// Characters that stand in for symbols in a font, and that Debian's default fonts may lack.
bool holdsSymbolGlyph(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2295 && u <= 0x2299) || (u >= 0x2300 && u <= 0x23FF) || (u >= 0x2460 && u <= 0x24FF)
            || (u >= 0x25A0 && u <= 0x25FF) || (u >= 0x2700 && u <= 0x27BF) || u == 0x21C9 || u == 0x2197)
            return true;
    }
    return false;
}

class ShellSymbolsTest : public test::ShellFixture {
protected:
    void SetUp() override { start(); }
};

TEST_F(ShellSymbolsTest, ThePairMenuReadsOnTheDarkStylesAndTheToolbarShowsItsSymbols)
{
    ASSERT_EQ(shell->styles().currentStyle(), ViewStyle::canvas); // dark
    PairMenu* pair = window().pairMenu();
    EXPECT_FALSE(pair->icon().isNull());

    EngageToolbarButton* engage = window().engageButton();
    const QImage idle = engage->icon().pixmap(18).toImage();
    shell->model().chain().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    shell->model().chain().engage();
    ASSERT_TRUE(shell->model().chain().isEngaged());
    EXPECT_NE(engage->icon().pixmap(18).toImage(), idle); // one symbol per state
    shell->model().chain().disengage();
    EXPECT_EQ(engage->icon().pixmap(18).toImage(), idle);

    for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b })
        EXPECT_FALSE(window().stylePicker()->segment(slot)->icon().isNull());

    shell->styles().setCurrentStyle(ViewStyle::console); // the light palette
    QApplication::processEvents();
    EXPECT_GE(symbolContrast(pair), 4.5);
}

TEST_F(ShellSymbolsTest, TheListStyleDrawsEverySymbolAndShowsNoGlyphStandIns)
{
    shell->styles().setCurrentStyle(ViewStyle::console);
    shell->model().chain().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    shell->model().chain().addSend();
    window().setSelection(ChannelSelection { SourceKind { AppSource { world.appA } } });
    QApplication::processEvents();
    int symbols = 0;
    for (QWidget* widget : window().findChildren<QWidget*>()) {
        const QString name = widget->property("symbol").toString();
        if (!name.isEmpty()) {
            ++symbols;
            EXPECT_TRUE(Symbols::has(name)) << name.toStdString();
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        EXPECT_FALSE(holdsSymbolGlyph(text))
            << widget->objectName().toStdString() << ": " << text.toStdString();
    }
    EXPECT_GE(symbols, 5);
}

} // namespace
} // namespace olbrix
