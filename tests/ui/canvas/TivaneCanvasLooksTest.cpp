/*
 * Checks how looks chosen for nodes are stored and how their photos are loaded. Symbols and photo
 * paths live in two maps, each under its own QSettings key with the node id as entry. The tests
 * write through the Customize functions and read back through them or from the raw settings. The
 * photo cache tests write small image files into a temporary folder and use the decode count to
 * tell a remembered result from a fresh one.
 */
#include "support/RecordingPresenter.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"
#include "ui/canvas/looks/TivaneCanvasPhotoCache.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

namespace Customize = TivaneCanvasCustomize;

class TivaneCanvasLooksTest : public ::testing::Test {
protected:
    // Settings outlive a test and even the process, so both keys are removed before as well as
    // after: an aborted run may have left entries behind.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        QSettings settings;
        settings.remove(Customize::kSymbolsKey);
        settings.remove(Customize::kPhotosKey);
    }
};

TEST_F(TivaneCanvasLooksTest, TwentyFiveChoicesInOrder)
{
    const auto& choices = Customize::symbolChoices();
    // Asserted because the fixed indexes below need the full list. They catch a reordering that
    // the count alone would miss.
    ASSERT_EQ(choices.size(), 25);
    EXPECT_EQ(choices.first(), "waveform");
    EXPECT_EQ(choices[8], "clock");
    EXPECT_EQ(choices[16], "dial.low");
    EXPECT_EQ(choices.last(), "person.crop.circle");
}

TEST_F(TivaneCanvasLooksTest, EachNodeKeepsItsOwnLookAndEmptyRemoves)
{
    EXPECT_FALSE(Customize::symbol("src.sys"));
    Customize::setSymbol(QStringLiteral("star.fill"), "src.sys");
    Customize::setSymbol(QStringLiteral("leaf"), "clk");
    EXPECT_EQ(Customize::symbol("src.sys"), "star.fill");
    EXPECT_EQ(Customize::symbol("clk"), "leaf");

    // An empty string and nullopt both remove the entry, and only for the node named; "clk" keeps
    // its leaf.
    Customize::setSymbol(QStringLiteral(""), "src.sys");
    EXPECT_FALSE(Customize::symbol("src.sys"));
    EXPECT_EQ(Customize::symbol("clk"), "leaf");
    Customize::setSymbol(std::nullopt, "clk");
    // Removing the last entry leaves an empty map. A key that is absent also reads as one through
    // toMap().
    EXPECT_EQ(QSettings().value(Customize::kSymbolsKey).toMap(), QVariantMap());

    Customize::setPhotoPath(QStringLiteral("/pictures/cat.png"), "out.usb");
    // Stored as a plain path and returned as a file URL. The picture does not exist here, so
    // storing a path does not depend on the file.
    EXPECT_EQ(Customize::photoURL("out.usb"), QUrl::fromLocalFile("/pictures/cat.png"));
    Customize::setPhotoPath(QStringLiteral(""), "out.usb");
    EXPECT_FALSE(Customize::photoURL("out.usb"));
}

TEST_F(TivaneCanvasLooksTest, IdsWithSlashesStayOneEntryOfOneValue)
{
    // QSettings reads a slash in a key as a group separator. As an entry inside the map the id is
    // plain data and stays in one piece.
    const QString id = QStringLiteral("out.usb/2:3/left");
    Customize::setSymbol(QStringLiteral("headphones"), id);
    Customize::setPhotoPath(QStringLiteral("/a/b.jpg"), id);
    QSettings().sync();

    EXPECT_EQ(Customize::symbol(id), "headphones");
    EXPECT_EQ(Customize::photoURL(id), QUrl::fromLocalFile("/a/b.jpg"));
    // Two keys in all, whatever the ids hold.
    QSettings settings;
    // The filter leaves out settings that belong to other features, and sorting makes the
    // comparison independent of the order allKeys() returns.
    QStringList canvasKeys = settings.allKeys().filter(QStringLiteral("canvas"));
    canvasKeys.sort();
    EXPECT_EQ(canvasKeys, QStringList({ Customize::kPhotosKey, Customize::kSymbolsKey }));
    EXPECT_EQ(settings.value(Customize::kSymbolsKey).toMap().size(), 1);
}

TEST_F(TivaneCanvasLooksTest, AValueOfTheWrongKindReadsAsNoLookAndIsReplacedByTheNextWrite)
{
    // One bad entry spoils the whole map: 42 is not a string, so even the valid "leaf" is not
    // read. The next write starts from an empty map and leaves "mtr" alone in it.
    QSettings().setValue(Customize::kSymbolsKey, QVariantMap { { "src.sys", "leaf" }, { "clk", 42 } });
    EXPECT_FALSE(Customize::symbol("src.sys"));
    EXPECT_FALSE(Customize::symbol("clk"));
    Customize::setSymbol(QStringLiteral("flame"), "mtr");
    EXPECT_EQ(QSettings().value(Customize::kSymbolsKey).toMap(), (QVariantMap { { "mtr", "flame" } }));

    // Here the stored value is not a map at all, and it is treated in the same way.
    QSettings().setValue(Customize::kPhotosKey, QStringLiteral("not a dictionary"));
    EXPECT_FALSE(Customize::photoURL("mtr"));
    Customize::setPhotoPath(QStringLiteral("/p.png"), "mtr");
    EXPECT_EQ(Customize::photoURL("mtr"), QUrl::fromLocalFile("/p.png"));
}

TEST_F(TivaneCanvasLooksTest, APickedPhotoIsAPathTheCallerStores)
{
    test::RecordingPresenter presenter;
    // Answers are used up in order: the first chooser returns a path, the second is cancelled.
    presenter.photoAnswers = { QStringLiteral("/photos/desk.jpg"), std::nullopt };
    // pickPhoto() itself stores nothing, so a cancelled chooser leaves the node's look untouched.
    if (const auto path = Customize::pickPhoto())
        Customize::setPhotoPath(*path, "out.usb");
    EXPECT_EQ(Customize::photoURL("out.usb"), QUrl::fromLocalFile("/photos/desk.jpg"));
    if (const auto path = Customize::pickPhoto())
        Customize::setPhotoPath(*path, "src.sys");
    EXPECT_FALSE(Customize::photoURL("src.sys"));
    EXPECT_EQ(presenter.photoChoosersShown, 2);
}

// Overwrites whatever is at the path, which lets a test make a new version of a file. The save is
// checked with EXPECT because ASSERT needs a function returning void.
QString writeImage(const QString& path, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(TivaneCanvasPhotoCacheTest, DecodesOncePerFileVersionIntoTheSquare)
{
    QTemporaryDir dir;
    const QString path = writeImage(dir.filePath("wide.png"), QSize(400, 200), Qt::red);
    TivaneCanvasPhotoCache cache;

    const auto first = cache.crop(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(TivaneCanvasPhotoCache::kCropPixels, TivaneCanvasPhotoCache::kCropPixels));
    // A point near the corner is already red, so the wide picture fills the square without bars.
    // PNG is lossless, which allows an exact colour match.
    EXPECT_EQ(first->pixelColor(10, 10), QColor(Qt::red));
    for (int i = 0; i < 20; ++i)
        cache.crop(path);
    EXPECT_EQ(cache.decodeCount(), 1);

    // A new version of the file (another size) is decoded again.
    writeImage(path, QSize(300, 300), Qt::blue);
    const auto second = cache.crop(path);
    ASSERT_TRUE(second);
    // The path is the same as before, so a cache keyed by path alone would still return red here.
    EXPECT_EQ(second->pixelColor(70, 70), QColor(Qt::blue));
    EXPECT_EQ(cache.decodeCount(), 2);
}

TEST(TivaneCanvasPhotoCacheTest, AnyFailureGivesNoneAndIsRemembered)
{
    QTemporaryDir dir;
    TivaneCanvasPhotoCache cache;
    EXPECT_FALSE(cache.crop(dir.filePath("missing.png")));
    EXPECT_FALSE(cache.crop(QString()));
    EXPECT_FALSE(cache.crop(dir.path())); // a folder

    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    text.close();
    EXPECT_FALSE(cache.crop(text.fileName()));
    EXPECT_FALSE(cache.crop(text.fileName()));
    // Five failing calls add up to a single decode: the rest were turned away before decoding or
    // answered from memory.
    EXPECT_EQ(cache.decodeCount(), 1);

    // Beyond the reader's allocation limit: refused, not decoded into memory.
    const int limit = QImageReader::allocationLimit();
    // The limit is global to the process and counted in megabytes, so it is restored afterwards.
    // At four bytes a pixel, 700×700 needs 1,960,000 bytes, more than one megabyte.
    QImageReader::setAllocationLimit(1);
    const QString big = writeImage(dir.filePath("big.png"), QSize(700, 700), Qt::green);
    EXPECT_FALSE(cache.crop(big));
    QImageReader::setAllocationLimit(limit);

    const QString photo = writeImage(dir.filePath("ok.png"), QSize(50, 80), Qt::green);
    EXPECT_TRUE(cache.crop(photo));
    QFile::remove(photo);
    // A crop already held is not served once its file is gone.
    EXPECT_FALSE(cache.crop(photo));
}

} // namespace
} // namespace olbrix
