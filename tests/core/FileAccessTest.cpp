#include "core/FileAccess.h"

#include "core/Error.h"

#include <QFile>
#include <QTemporaryDir>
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

} // namespace
} // namespace olbrix
