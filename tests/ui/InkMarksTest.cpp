/*
 * Paints small pictures and checks which marks inkMarks() finds in them and how the worst one
 * reads. The helpers draw plain fills, real text and solid blocks; blocks give exact pixel counts,
 * while real text depends on the font. A table of cases covers what must be found and what must be
 * left out, and two further tests cover the area argument and the margins. The pictures have a
 * device pixel ratio of 1, so the sizes here are both logical and device pixels.
 */
#include "InkMarks.h"

#include "ui/widgets/Contrast.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

QImage canvas(const QColor& fill, QSize size = { 200, 80 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Here `at` is the left end of the baseline, as QPainter takes it, not a corner as in block() and
// word().
void text(QImage& image, const QString& words, const QColor& ink, int pixelSize, QPoint at = { 10, 40 })
{
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(at, words);
}

void block(QImage& image, const QRect& rect, const QColor& colour)
{
    // The temporary painter ends with this statement, which frees the image for the next one.
    QPainter(&image).fillRect(rect, colour);
}

// Two glyph-sized blocks on one line, as a short word draws: `at` is the first one's corner.
void word(QImage& image, QPoint at, const QColor& colour)
{
    // Each block is narrower than the 8 pixels a symbol needs, so neither would count alone. The
    // gap of 2 makes them one line, 13×10 in all.
    block(image, { at.x(), at.y(), 6, 10 }, colour);
    block(image, { at.x() + 8, at.y(), 5, 10 }, colour);
}

const QColor kWhite(255, 255, 255), kGrey(0x77, 0x77, 0x77), kBg(0x0e, 0x0e, 0x11), kDim(0x6f, 0x6f, 0x7c),
    kLine(0x26, 0x26, 0x2e), kText(0xe7, 0xe7, 0xea);

TEST(InkMarks, FindsTextAndSymbolsAgainstTheirOwnBackground)
{
    struct Case {
        const char* name;
        // Called inside the loop, so each picture is painted under its own trace.
        std::function<QImage()> draw;
        int marks; // how many the reader finds; -1 for some (a font's word may break in lines)
        double worst; // the lowest ratio among them (0: none found)
        bool large; // of the worst
    };
    const Case cases[] = {
        { "grey text on white",
            [] {
                auto i = canvas(kWhite);
                text(i, "Grey", kGrey, 13);
                return i;
            },
            -1, Contrast::ratio(kGrey, kWhite), false },
        { "dim text on the dark panel",
            [] {
                auto i = canvas(kBg);
                text(i, "dim", kDim, 12);
                return i;
            },
            -1, Contrast::ratio(kDim, kBg), false },
        { "a word of solid glyphs is one mark",
            [] {
                // Black on white is the highest contrast there is, 1.05 / 0.05 = 21.
                auto i = canvas(kWhite);
                word(i, { 20, 20 }, Qt::black);
                return i;
            },
            1, 21.0, false },
        { "large text needs 3:1, glyph by glyph",
            [] {
                // At 28 pixels the letters are too tall for besideOnALine() to join, so each
                // stands as a mark of its own and is large.
                auto i = canvas(kWhite);
                text(i, "Bam", kGrey, 28, { 10, 50 });
                return i;
            },
            -1, Contrast::ratio(kGrey, kWhite), true },
        { "a lone glyph-sized speck is decoration",
            [] {
                // 6 pixels wide is under the symbol's 8, and there is no second glyph to form a
                // line with.
                auto i = canvas(kWhite);
                block(i, { 20, 20, 6, 10 }, Qt::black);
                return i;
            },
            0, 0, false },
        { "rounded corners are no marks",
            [] {
                auto i = canvas(kBg);
                QPainter p(&i);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(kLine, 1.5));
                p.setBrush(QColor(0x14, 0x14, 0x18));
                for (int y = 4; y < 70; y += 20)
                    p.drawRoundedRect(QRectF(10.5, y + 0.5, 170, 16), 6, 6);
                return i;
            },
            0, 0, false },
        { "the dashes of a wire are no marks",
            [] {
                auto i = canvas(kBg);
                QPainter p(&i);
                p.setRenderHint(QPainter::Antialiasing);
                QPen pen(kLine, 1.5, Qt::DashLine);
                p.setPen(pen);
                p.drawLine(QPointF(10, 75), QPointF(190, 5));
                return i;
            },
            0, 0, false },
        { "a symbol-sized cross is large",
            [] {
                // The bars cross in a 16×16 box and cover 48 + 48 - 9 = 87 pixels, a third of it.
                // That is enough for a symbol, and the crossing keeps it from passing as a hollow
                // outline.
                auto i = canvas(kBg);
                block(i, { 20, 27, 16, 3 }, kDim);
                block(i, { 26, 21, 3, 16 }, kDim);
                return i;
            },
            1, Contrast::ratio(kDim, kBg), true },
        { "dividers are no marks",
            [] {
                // The two long lines cross and form one region of 279 pixels, which counts as
                // flat. The short one has only 48 and is dropped as a line, being 2 wide.
                auto i = canvas(kBg);
                block(i, { 0, 30, 200, 1 }, kLine);
                block(i, { 100, 0, 1, 80 }, kLine);
                block(i, { 40, 50, 2, 24 }, kLine);
                return i;
            },
            0, 0, false },
        { "an outline is no mark",
            [] {
                // A one-pixel pen draws a 121×41 frame here, 320 joined pixels, so the border
                // counts as a flat colour itself.
                auto i = canvas(kBg);
                QPainter p(&i);
                p.setPen(kLine);
                p.drawRect(QRect(20, 10, 120, 40));
                return i;
            },
            0, 0, false },
        { "grid dots are no marks",
            [] {
                // Dots 2 pixels high fall under the minimum height of 4.
                auto i = canvas(kBg);
                for (int x = 4; x < 200; x += 16)
                    for (int y = 4; y < 80; y += 16)
                        block(i, { x, y, 2, 2 }, kLine);
                return i;
            },
            0, 0, false },
        { "a meter's track is no mark",
            [] {
                // The stripes cover 720 and exactly 150 pixels, so both reach the flat area.
                auto i = canvas(kBg);
                block(i, { 20, 30, 120, 6 }, kLine);
                block(i, { 160, 10, 5, 30 }, kLine);
                return i;
            },
            0, 0, false },
        { "pictures taller than text are no marks",
            [] {
                // 3600 pixels of one colour are a background, not a mark.
                auto i = canvas(kBg);
                block(i, { 20, 10, 60, 60 }, kDim);
                return i;
            },
            0, 0, false },
        { "each word against the fill under it",
            [] {
                // The grey word decides the result: it stays just under the 4.5 it needs, while
                // the light word on the dark half reads far better.
                auto i = canvas(kWhite);
                block(i, { 100, 0, 100, 80 }, kBg);
                word(i, { 20, 20 }, kGrey);
                word(i, { 140, 20 }, kText);
                return i;
            },
            2, Contrast::ratio(kGrey, kWhite), false },
        { "text on a gradient",
            [] {
                // The shade rises by one every four rows, within the colour step, so the whole
                // image is one background. Around the word it runs from 204 to 207; the expected
                // ratio takes 205, and the tolerance below leaves room for the others.
                QImage i(200, 80, QImage::Format_RGB32);
                for (int y = 0; y < 80; ++y)
                    block(i, { 0, y, 200, 1 }, QColor(200 + y / 4, 200 + y / 4, 200 + y / 4));
                word(i, { 20, 20 }, Qt::black);
                return i;
            },
            1, Contrast::ratio(Qt::black, QColor(205, 205, 205)), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto marks = inkMarks(c.draw());
        if (c.marks < 0)
            EXPECT_FALSE(marks.empty());
        else
            EXPECT_EQ(marks.size(), std::size_t(c.marks));
        const auto worst = worstMark(marks);
        // An expected ratio of 0 stands for no mark at all. A mismatch here ends the whole test,
        // so later cases do not run.
        ASSERT_EQ(worst.has_value(), c.worst > 0);
        if (worst) {
            EXPECT_NEAR(worst->ratio, c.worst, 0.3);
            EXPECT_EQ(worst->large, c.large);
        }
    }
}

TEST(InkMarks, ReadsOnlyTheAreaAskedFor)
{
    QImage image = canvas(kWhite);
    word(image, { 20, 20 }, kGrey);
    word(image, { 140, 20 }, Qt::black);
    // The box comes back in the image's coordinates, not the area's, and the grey word on the left
    // must not appear.
    const auto marks = inkMarks(image, QRect(100, 0, 100, 80));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].box, QRect(140, 20, 13, 10));
    EXPECT_EQ(marks[0].ink, QColor(Qt::black));
    EXPECT_EQ(marks[0].background, kWhite);
}

TEST(InkMarks, NeedsFourAndAHalfForTextAndThreeForLargeMarks)
{
    InkMark small;
    small.ratio = 4.0;
    // Copied after the ratio is set, so both marks read at 4.0 and differ only in size: 4.0 / 4.5
    // is 0.89, 4.0 / 3.0 is 1.33.
    InkMark large = small;
    large.large = true;
    EXPECT_LT(small.margin(), 1.0);
    EXPECT_GT(large.margin(), 1.0);
    EXPECT_EQ(worstMark({ large, small })->large, false);
    EXPECT_FALSE(worstMark({}));
}

} // namespace
} // namespace olbrix::test
