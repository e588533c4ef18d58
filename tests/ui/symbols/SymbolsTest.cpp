/*
 * Checks the symbol drawings by the pixels they produce. The tests ask for a symbol by name, size
 * and colour, and the coverage helper reduces the resulting image to a count of opaque pixels and
 * a flag for their colour. The name list ties the drawings to what the views ask for. The last
 * test also covers high-density pixmaps and painting straight into a rectangle.
 */
#include "ui/symbols/Symbols.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Opaque pixels of an image, and whether every one of them is `tint`.
struct Coverage {
    int opaque = 0;
    // Stays true when no pixel is opaque, so callers also check the count before trusting it.
    bool allTint = true;
};

Coverage coverage(const QImage& image, const QColor& tint)
{
    Coverage out;
    // Straight alpha, not premultiplied, so that pixel values compare directly with the tint.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            // Partly covered edge pixels are skipped, as their colour can be off by rounding.
            if (qAlpha(pixel) != 255)
                continue;
            ++out.opaque;
            if ((pixel & 0xFFFFFF) != (tint.rgb() & 0xFFFFFF))
                out.allTint = false;
        }
    return out;
}

TEST(SymbolsTest, EveryNameTheViewsUseHasADrawing)
{
    const QStringList used {
        // node glyphs
        "app",
        "mic",
        "waveform",
        "rectangle.3.group",
        "arrow.up.right.square",
        "dial.low",
        "slider.vertical.3",
        "hifispeaker",
        "tv",
        "clock",
        "chart.bar",
        "record.circle",
        // the looks a user can choose
        "music.note",
        "headphones",
        "cable.connector",
        "speaker.wave.3",
        "pianokeys",
        "tuningfork",
        "metronome",
        "star.fill",
        "heart.fill",
        "bolt.fill",
        "flame",
        "leaf",
        "person.crop.circle",
        // controls
        "plus",
        "minus",
        "xmark",
        // the toolbar: style picker, pair menu, engage button
        "square.grid.3x3.topleft.filled",
        "list.bullet.rectangle",
        "point.topleft.down.to.point.bottomright.curvepath",
        "rectangle.lefthalf.inset.filled.arrow.left",
        "checkmark",
        "waveform.circle",
        "waveform.circle.fill",
        // the list style and the plug-in picker
        "info.circle",
        "speaker.wave.2",
        "trash",
        "arrow.triangle.branch",
        "minus.circle",
        "checkmark.circle",
        "xmark.circle",
        "stop.fill",
        "magnifyingglass",
    };
    for (const auto& name : used) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Symbols::has(name));
        EXPECT_TRUE(Symbols::names().contains(name));
        // A registered name alone is not enough: a blank drawing would give a count of 0 and fail
        // here.
        EXPECT_GT(coverage(Symbols::image(name, 48, Qt::white), Qt::white).opaque, 20);
    }
    EXPECT_FALSE(Symbols::names().contains("fallback"));
}

TEST(SymbolsTest, UnknownNamesDrawTheFallback)
{
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    EXPECT_FALSE(Symbols::has(""));
    EXPECT_FALSE(Symbols::has("fallback"));
    const QImage unknown = Symbols::image("no.such.symbol", 32, Qt::red);
    EXPECT_EQ(unknown, Symbols::image("", 32, Qt::red));
    EXPECT_GT(coverage(unknown, Qt::red).opaque, 10);
    // Without this, a lookup that drew the same picture for every name would pass.
    EXPECT_NE(unknown, Symbols::image("clock", 32, Qt::red));
}

TEST(SymbolsTest, DrawingsTakeTheTint)
{
    const QColor tints[] = { QColor(61, 220, 151), QColor(242, 96, 125), Qt::white };
    for (const auto& tint : tints) {
        const auto covered = coverage(Symbols::image("record.circle", 40, tint), tint);
        EXPECT_GT(covered.opaque, 100);
        EXPECT_TRUE(covered.allTint) << tint.name().toStdString();
    }

    // 20 points at a ratio of 2.0 make 40 pixels a side.
    const QPixmap retina = Symbols::pixmap("clock", 20, Qt::white, 2.0);
    EXPECT_EQ(retina.size(), QSize(40, 40));
    EXPECT_EQ(retina.devicePixelRatio(), 2.0);

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    Symbols::paint(painter, QRectF(0, 0, 40, 20), "minus", Qt::white);
    painter.end();
    // Fitted into the 20-point square centred in the rectangle: nothing outside x 10…30.
    EXPECT_EQ(canvas.pixelColor(5, 10), QColor(Qt::black));
    // A thin bar centred on y = 10 can split its coverage between rows 9 and 10, so the two are
    // added: about 127 in each still passes 200.
    EXPECT_GT(canvas.pixelColor(20, 9).red() + canvas.pixelColor(20, 10).red(), 200);
    EXPECT_EQ(canvas.pixelColor(20, 30), QColor(Qt::black));
}

} // namespace
} // namespace olbrix
