#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/shell/EngageToolbarButton.h"
#include "ui/shell/PairMenu.h"
#include "ui/shell/StylePicker.h"
#include "ui/symbols/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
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
    QColor ink(0, 0, 0, 0); // a default QColor is invalid and reads as opaque black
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

// What a widget shows as the window draws it: its most common colour is the background, and the
// ink is the colour that stands out most from it.
double shownContrast(QWidget& window, const QWidget& widget)
{
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const QRect area = QRect(
        QRectF(QPointF(widget.mapTo(&window, QPoint())) * ratio, QSizeF(widget.size()) * ratio).toRect())
                           .intersected(shot.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    if (counts.isEmpty())
        return 1.0;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double best = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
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
    EXPECT_GE(symbolContrast(pair), 4.5);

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

// Shown without its symbol, so only its text counts.
double shownTextContrast(QWidget& window, QToolButton& button)
{
    const QIcon symbol = button.icon();
    button.setIcon(QIcon());
    const double result = shownContrast(window, button);
    button.setIcon(symbol);
    return result;
}

// Each style's window palette reaches the toolbar: the pair menu's symbol, the picker's segments
// (symbol and text, checked or not) and the engage button's text after the mix ran once read at
// 4.5:1 or better.
TEST_F(ShellSymbolsTest, TheToolbarReadsInEveryStyle)
{
    shell->model().chain().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    const ViewStyle styles[]
        = { ViewStyle::canvas, ViewStyle::console, ViewStyle::routing, ViewStyle::strips };
    // Each style is shown after a light and a dark one, so no palette is left over from the start.
    for (const ViewStyle before : { ViewStyle::console, ViewStyle::canvas }) {
        for (const ViewStyle style : styles) {
            SCOPED_TRACE(rawValue(before).toStdString() + " then " + rawValue(style).toStdString());
            shell->styles().setCurrentStyle(before);
            QApplication::processEvents();
            shell->styles().setPair(StylePair(style, before == style ? ViewStyle::routing : before));
            shell->styles().setCurrentStyle(style);
            QApplication::processEvents();
            ASSERT_TRUE(window().isVisible());
            PairMenu* pair = window().pairMenu();
            EXPECT_GE(symbolContrast(pair), 4.5);
            EXPECT_GE(shownContrast(window(), *pair), 4.5);
            for (StylePair::Slot slot : { StylePair::Slot::a, StylePair::Slot::b }) {
                QToolButton* segment = window().stylePicker()->segment(slot);
                SCOPED_TRACE(segment->text().toStdString());
                EXPECT_EQ(segment->isChecked(), slot == StylePair::Slot::a);
                EXPECT_GE(shownContrast(window(), *segment), 4.5) << "symbol and text";
                EXPECT_GE(shownTextContrast(window(), *segment), 4.5) << "text alone";
            }
            shell->model().chain().engage();
            ASSERT_TRUE(shell->model().chain().isEngaged());
            shell->model().chain().disengage();
            QApplication::processEvents();
            EXPECT_GE(shownTextContrast(window(), *window().engageButton()), 4.5) << "engage";
        }
    }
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
