/*
 * Checks the canvas's small building blocks by their size hints, their state and the pixels they
 * paint. Pixel tests pass a widget through one helper, which lays it out in a column of a known
 * colour, grabs it and hands it back without a parent. Because of that the test owns the widget
 * and deletes it at the end. Expected colours come from the palettes, so a palette change does not
 * break these tests.
 */
#include "ui/canvas/blocks/TivaneCanvasHairline.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// An unlikely colour, so a pixel that matches it was left unpainted by the widget.
const QColor kBehind(1, 2, 3);

// `widget` laid out at `width` in a column of `kBehind`, as a panel would hold it.
QImage rendered(QWidget* widget, int width)
{
    QWidget column;
    // The column counts as shown, and so gets laid out, without appearing on the screen.
    column.setAttribute(Qt::WA_DontShowOnScreen);
    QPalette palette = column.palette();
    palette.setColor(QPalette::Window, kBehind);
    column.setPalette(palette);
    column.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setParent(&column);
    layout->addWidget(widget);
    layout->addStretch(1);
    column.resize(width, 600);
    column.show();
    // Delivers pending layout requests now, since no event loop runs between show() and the grab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image = widget->grab().toImage();
    // Taken out before the column is destroyed, which would otherwise delete it as a child. The
    // caller can then render it again, and must delete it.
    widget->setParent(nullptr);
    return image;
}

TEST(TivaneCanvasBlocksTest, HairlinesAreOnePointAcross)
{
    TivaneCanvasHairline vertical(true);
    TivaneCanvasHairline horizontal(false);
    vertical.resize(40, 300);
    horizontal.resize(300, 40);
    // The resize asked for 40 across and got 1: the thin side is fixed, while the long side
    // follows the request.
    EXPECT_EQ(vertical.width(), 1);
    EXPECT_EQ(vertical.height(), 300);
    EXPECT_EQ(horizontal.height(), 1);
    EXPECT_EQ(horizontal.width(), 300);
    EXPECT_EQ(horizontal.grab().toImage().pixelColor(150, 0), Tivane::line);
}

TEST(TivaneCanvasBlocksTest, SectionLabelShowsItsTrailingTextOnlyWhenGiven)
{
    TivaneCanvasSectionLabel label(QStringLiteral("LEVEL"));
    EXPECT_EQ(label.text(), "LEVEL");
    EXPECT_FALSE(label.trailing());
    label.set(QStringLiteral("GOES TO"), QStringLiteral("2 of 3"), TivaneCanvasPalette::routing);
    EXPECT_EQ(label.text(), "GOES TO");
    EXPECT_EQ(label.trailing(), "2 of 3");
    // nullopt takes the trailing text away again; it is not kept from the call before.
    label.set(QStringLiteral("GOES TO"), std::nullopt, Tivane::dim);
    EXPECT_FALSE(label.trailing());
}

TEST(TivaneCanvasBlocksTest, PatchRowShrinksWithoutDetailAndOnlyReportsClicks)
{
    auto* row
        = new TivaneCanvasPatchRow(QStringLiteral("Main"), QStringLiteral("sums 2"), true, Tivane::accent);
    // Measured first, as the reference for the height without a detail line.
    const int withDetail = row->sizeHint().height();
    row->set(QStringLiteral("Main"), QString(), true, Tivane::accent);
    EXPECT_LT(row->sizeHint().height(), withDetail);

    QSignalSpy clicks(row, &QAbstractButton::clicked);
    QWidget holder;
    // Parented for the click only. The render below moves the row out of the holder, so the holder
    // does not delete it.
    row->setParent(&holder);
    row->resize(260, row->sizeHint().height());
    holder.show();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(row->isOn()); // the mix, not the row, turns it off

    const QImage on = rendered(row, 260);
    // Sampled at mid-width, three pixels up from the bottom, to read the row's background.
    EXPECT_EQ(on.pixelColor(on.width() / 2, on.height() - 3), TivaneCanvasPalette::tileOn);
    row->set(QStringLiteral("Main"), QString(), false, Tivane::accent);
    const QImage off = rendered(row, 260);
    EXPECT_EQ(off.pixelColor(off.width() / 2, off.height() - 3), TivaneCanvasPalette::tile);
    delete row;
}

TEST(TivaneCanvasBlocksTest, WideButtonsAreSolidOnTheTileOrDashedOnNothing)
{
    auto* solid = new TivaneCanvasWideButton(QStringLiteral("Open"), TivaneCanvasPalette::label, false);
    const QImage filled = rendered(solid, 260);
    // Sampled 20 pixels in from the right edge, clear of the centred title; the next check reads
    // the border on the top row.
    EXPECT_EQ(filled.pixelColor(filled.width() - 20, filled.height() / 2), TivaneCanvasPalette::tile);
    EXPECT_EQ(filled.pixelColor(filled.width() / 2, 0), TivaneCanvasPalette::hair);

    auto* dashed = new TivaneCanvasWideButton(QStringLiteral("Open"), TivaneCanvasPalette::label, true);
    const QImage clear = rendered(dashed, 260);
    EXPECT_EQ(clear.pixelColor(clear.width() - 20, clear.height() / 2), kBehind);
    // The title sits centred: nothing drawn near the left edge inside the border.
    for (int x = 14; x < 60; ++x)
        EXPECT_EQ(clear.pixelColor(x, clear.height() / 2), kBehind) << x;
    delete solid;
    delete dashed;
}

TEST(TivaneCanvasBlocksTest, NoteWrapsInTheInspectorColumnWithItsBarFullHeight)
{
    const QString text = QStringLiteral(
        "The master is whichever device the aggregate is built around. Pick outputs and the clock follows. "
        "Every other device follows it, with drift compensation where you turned it on.");
    auto* note = new TivaneCanvasNote(text, TivaneCanvasPalette::clock);
    const QImage image = rendered(note, 258);
    EXPECT_EQ(note->text(), text);
    EXPECT_GT(image.height(), 80); // several lines
    // Every row of the leftmost column must have the bar's colour, so a bar that stopped short of
    // the wrapped text would fail.
    for (int y = 0; y < image.height(); ++y)
        EXPECT_EQ(image.pixelColor(0, y), TivaneCanvasPalette::clock) << y;
    delete note;
}

TEST(TivaneCanvasBlocksTest, RowsGrowByRowAndRepaintInPlace)
{
    TivaneCanvasRows rows({ { "Rate", "48,000 Hz", Tivane::text } });
    const int one = rows.sizeHint().height();
    rows.setRows(
        { { "Rate", "48,000 Hz", Tivane::text }, { "Clock", "master", TivaneCanvasPalette::clock } });
    // The extra point lies between the two rows: if one row were 24 high, two would be 49.
    EXPECT_EQ(rows.sizeHint().height(), 2 * one + 1);
    EXPECT_EQ(rows.rows()[1].value, "master");
}

} // namespace
} // namespace olbrix
