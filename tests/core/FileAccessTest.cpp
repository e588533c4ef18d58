#include "core/FileAccess.h"

#include "core/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// A file is read in pieces: whatever its length against a piece's, it comes back byte for byte,
// and the limit holds to the byte.
TEST(FileAccessTest, ReadsAWholeFileAcrossPieces)
{
    constexpr qint64 piece = FileAccess::kReadPieceBytes;
    struct Case {
        qint64 size;
        qint64 limit;
        bool refused;
    };
    const Case cases[] = {
        { 0, piece, false },
        { 1, piece, false },
        { piece - 1, piece, false },
        { piece, piece, false },
        { piece + 1, 4 * piece, false },
        { 3 * piece + 17, 4 * piece, false },
        { 2 * piece, 2 * piece, false },
        { 2 * piece + 1, 2 * piece, true },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("file-%1").arg(c.size));
        QByteArray bytes(static_cast<qsizetype>(c.size), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        if (c.refused) {
            EXPECT_THROW(FileAccess::readRegularFile(path, c.limit), FileError) << c.size;
            continue;
        }
        const QByteArray read = FileAccess::readRegularFile(path, c.limit);
        EXPECT_EQ(read.size(), bytes.size()) << c.size;
        EXPECT_TRUE(read == bytes) << c.size;
    }
}

// A read from an offset gives the bytes from there to the end, which file it was and where the
// bytes end; a file shorter than the offset says so by its end; the limit counts from the offset.
TEST(FileAccessTest, ReadsFromAnOffset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal"));
    QByteArray bytes(1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    struct Case {
        qint64 offset;
        qint64 limit;
        bool refused;
        qint64 end;
    };
    const Case cases[] = {
        { 0, 1000, false, 1000 },
        { 400, 600, false, 1000 },
        { 400, 599, true, 0 },
        { 1000, 0, false, 1000 },
        { 1500, 0, false, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        if (c.refused) {
            EXPECT_THROW(FileAccess::readRegularFileFrom(path, c.offset, c.limit), FileError);
            continue;
        }
        const std::optional<FileAccess::FilePart> part
            = FileAccess::readRegularFileFrom(path, c.offset, c.limit);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->end, c.end);
        EXPECT_TRUE(part->bytes == bytes.mid(std::min<qint64>(c.offset, 1000)));
        EXPECT_FALSE(part->cancelled);
        EXPECT_NE(part->inode, ino_t { 0 });
    }
    EXPECT_FALSE(FileAccess::readRegularFileFrom(dir.filePath(QStringLiteral("missing")), 0, 10));
    try {
        FileAccess::readRegularFile(dir.filePath(QStringLiteral("missing")), 10);
        ADD_FAILURE() << "a missing file read";
    } catch (const FileError& error) {
        EXPECT_EQ(error.systemError(), ENOENT);
    }
    EXPECT_THROW(FileAccess::readRegularFileFrom(dir.path(), 0, 10), FileError);
}

// A read asks whether it is still wanted before each piece and, once not, stops with the pieces
// it has.
TEST(FileAccessTest, AReadFromAnOffsetStopsWhenCancelled)
{
    constexpr qint64 piece = FileAccess::kReadPieceBytes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(5 * piece + 3));
    }
    for (const int wanted : { 0, 1, 2, 4 }) {
        SCOPED_TRACE(wanted);
        int asked = 0;
        const std::optional<FileAccess::FilePart> part
            = FileAccess::readRegularFileFrom(path, 1, 6 * piece, [&] { return ++asked > wanted; });
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->cancelled);
        EXPECT_EQ(part->bytes.size(), wanted * piece);
        EXPECT_EQ(part->end, 1 + wanted * piece);
        EXPECT_EQ(asked, wanted + 1);
    }
}

} // namespace
} // namespace olbrix
