/*
 * Pins the texts of the view styles, the rules by which a pair keeps two different styles in its
 * left and right slots, and the three commands built from a pair and the current style. Most tests
 * feed tables of inputs and wanted results to plain functions, with no settings or running
 * application. The commands rest on the pair: two jump to a slot each, and the third flips between
 * them.
 */
#include "app/shell/ViewStyle.h"

#include "app/shell/StylePair.h"
#include "app/shell/ViewStyleCommands.h"

#include <gtest/gtest.h>
#include <vector>

namespace olbrix {
namespace {

using Slot = StylePair::Slot;
using enum ViewStyle;

TEST(ViewStyleTest, TextsOfEveryStyle)
{
    struct Case {
        ViewStyle style;
        const char* raw;
        const char* title;
        const char* image;
        const char* blurb;
    };
    const std::vector<Case> cases = {
        { canvas, "canvas", "Canvas", "square.grid.3x3.topleft.filled", "Product \u00B7 node graph" },
        { console, "console", "Console", "list.bullet.rectangle", "Native list \u00B7 bench fallback" },
        { routing, "routing", "Routing", "point.topleft.down.to.point.bottomright.curvepath",
            "Experimental \u00B7 diagram" },
        { strips, "strips", "Strips", "slider.vertical.3", "Experimental \u00B7 strips" },
    };
    // Rows are compared with kAllViewStyles by index, so a longer table would read past its end; a
    // count mismatch stops the test first.
    ASSERT_EQ(cases.size(), kAllViewStyles.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(kAllViewStyles[i], c.style);
        EXPECT_EQ(rawValue(c.style), QString::fromUtf8(c.raw));
        EXPECT_EQ(title(c.style), QString::fromUtf8(c.title));
        EXPECT_EQ(systemImage(c.style), QString::fromUtf8(c.image));
        EXPECT_EQ(blurb(c.style), QString::fromUtf8(c.blurb));
    }
    // "Product " takes indexes 0 to 7, so index 8 has to be the middle dot as one QChar. Its UTF-8
    // bytes read as Latin-1 would put 0x00C2 there.
    EXPECT_EQ(blurb(canvas).at(8), QChar(0x00B7));
}

TEST(ViewStyleTest, RawValuesMatchExactly)
{
    EXPECT_EQ(viewStyleFromRawValue(QStringLiteral("strips")), strips);
    EXPECT_EQ(viewStyleFromRawValue(QStringLiteral("routing")), routing);
    // No trimming and no case folding: a near miss gives nullopt, not the closest style.
    EXPECT_EQ(viewStyleFromRawValue(QStringLiteral("Canvas")), std::nullopt);
    EXPECT_EQ(viewStyleFromRawValue(QStringLiteral("canvas ")), std::nullopt);
    EXPECT_EQ(viewStyleFromRawValue(QString()), std::nullopt);
}

TEST(StylePairTest, ConstructionKeepsTheSlotsApart)
{
    struct Case {
        ViewStyle a, b, wantA, wantB;
    };
    // A repeated style stays on the left, and the right slot falls back to canvas, or to console
    // when canvas is the repeated one. Pairs that already differ pass through as given.
    const std::vector<Case> cases = {
        { canvas, canvas, canvas, console },
        { routing, routing, routing, canvas },
        { console, console, console, canvas },
        { strips, strips, strips, canvas },
        { strips, routing, strips, routing },
        { console, canvas, console, canvas },
    };
    for (const Case& c : cases) {
        const StylePair pair(c.a, c.b);
        EXPECT_EQ(pair.a(), c.wantA) << rawValue(c.a).toStdString() << "/" << rawValue(c.b).toStdString();
        EXPECT_EQ(pair.b(), c.wantB) << rawValue(c.a).toStdString() << "/" << rawValue(c.b).toStdString();
    }
}

TEST(StylePairTest, SettingASlotSwapsWhenTheStyleIsInTheOther)
{
    const StylePair start(canvas, console);
    struct Case {
        ViewStyle style;
        Slot slot;
        StylePair want;
    };
    // From canvas/console, console at a would leave both slots the same, so canvas moves to b and
    // the result is console/canvas. A style set where it already is changes nothing, and one from
    // outside the pair replaces just its slot.
    const std::vector<Case> cases = {
        { strips, Slot::a, { strips, console } },
        { console, Slot::a, { console, canvas } },
        { canvas, Slot::b, { console, canvas } },
        { canvas, Slot::a, { canvas, console } },
        { console, Slot::b, { canvas, console } },
        { routing, Slot::b, { canvas, routing } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.style).toStdString() + (c.slot == Slot::a ? " at a" : " at b"));
        const StylePair got = start.setting(c.style, c.slot);
        EXPECT_EQ(got, c.want);
        EXPECT_NE(got.a(), got.b());
    }
    EXPECT_EQ(start, StylePair(canvas, console)); // the receiver is unchanged
}

TEST(StylePairTest, ContainsAndSlots)
{
    const StylePair pair(routing, strips);
    EXPECT_TRUE(pair.contains(routing));
    EXPECT_TRUE(pair.contains(strips));
    EXPECT_FALSE(pair.contains(canvas));
    EXPECT_EQ(pair.at(Slot::a), routing);
    EXPECT_EQ(pair.at(Slot::b), strips);
    EXPECT_EQ(slotTitle(Slot::a), QStringLiteral("Left"));
    EXPECT_EQ(slotTitle(Slot::b), QStringLiteral("Right"));
}

TEST(ViewStyleCommandsTest, ItemsFollowThePairAndTheCurrentStyle)
{
    // console is in the right slot, so the second item is checked and the flip leads back to
    // canvas.
    const auto items = viewStyleCommands(console, StylePair(canvas, console));
    const std::array<ViewStyleCommand, 3> want = { {
        { QStringLiteral("Canvas"), false, QStringLiteral("Ctrl+1"), canvas },
        { QStringLiteral("Console"), true, QStringLiteral("Ctrl+2"), console },
        { QStringLiteral("Flip A/B"), false, QStringLiteral("Ctrl+\\"), canvas },
    } };
    EXPECT_EQ(items, want);

    // strips is in neither slot, so neither style item may look current.
    const auto outside = viewStyleCommands(strips, StylePair(canvas, console));
    EXPECT_FALSE(outside[0].checked);
    EXPECT_FALSE(outside[1].checked);
}

TEST(ViewStyleCommandsTest, FlipGoesToTheOtherSlotOrToTheLeft)
{
    const StylePair pair(routing, strips);
    struct Case {
        ViewStyle current, want;
    };
    // The left slot is the answer for the right style and for a style outside the pair; only the
    // left style itself leads right.
    const std::vector<Case> cases
        = { { routing, strips }, { strips, routing }, { canvas, routing }, { console, routing } };
    for (const Case& c : cases)
        EXPECT_EQ(flippedStyle(c.current, pair), c.want) << rawValue(c.current).toStdString();

    // From outside the pair, two flips land on the right slot, then back on the left.
    ViewStyle current = canvas;
    current = flippedStyle(current, pair);
    current = flippedStyle(current, pair);
    EXPECT_EQ(current, strips);
    // From inside the pair, two flips return to where they started.
    EXPECT_EQ(flippedStyle(flippedStyle(strips, pair), pair), strips);
}

} // namespace
} // namespace olbrix
