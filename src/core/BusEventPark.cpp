#include "core/BusEventPark.h"

#include "core/BusEventDecoding.h"
#include "core/FileAccess.h"
#include "core/JsonDecoded.h"
#include "core/JsonWriter.h"
#include "core/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olbrix {

namespace {

void ensureFileExists(const QString& path)
{
    // No journal path: there is no home to keep it in, and an empty path is the working folder.
    if (path.isEmpty())
        throw FileError(path, UserFolders::whyNoHome());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        try {
            FileAccess::makeFolders(folder);
        } catch (const FileError& error) {
            throw FileError(folder, QStringLiteral("could not create the folder: ") + error.reason(),
                error.systemError());
        }
    }
    if (QFileInfo::exists(path))
        return;
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const int error = errno;
    if (error != EEXIST)
        throw BusEventParkError(BusEventParkError::Kind::cannotCreateFile, error);
}

// Byte length of the line break starting at `data[i]`, 0 when there is none: line feed,
// carriage return, vertical tab, form feed, U+0085, U+2028, U+2029. In valid UTF-8 these byte
// runs mean only those characters, so splitting the bytes splits the text the same way while
// keeping a line of broken UTF-8 apart from its neighbours.
int lineBreakLength(const QByteArray& data, qsizetype i)
{
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f')
        return 1;
    const auto next
        = [&](qsizetype k) { return i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0; };
    if (byte == 0xC2 && next(1) == 0x85)
        return 2;
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9))
        return 3;
    return 0;
}

QByteArray trimmedOfSpacesAndTabs(const QByteArray& piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && (piece[begin] == ' ' || piece[begin] == '\t'))
        ++begin;
    while (end > begin && (piece[end - 1] == ' ' || piece[end - 1] == '\t'))
        --end;
    return piece.mid(begin, end - begin);
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// How many lines a read decodes between two questions whether it is still wanted.
constexpr int kLinesBetweenCancelChecks = 1024;

// Calls `take` with each non-blank line of `data`, spaces and tabs trimmed, counting a line of
// broken UTF-8 in `skippedLines`. Stops, with what it took, once `cancelled` answers true.
template <typename Take>
void forEachLine(const QByteArray& data, int& skippedLines, const FileAccess::Cancelled& cancelled, Take take)
{
    qsizetype start = 0;
    int sinceCheck = 0;
    const auto takePiece = [&](qsizetype end) {
        const QByteArray piece = trimmedOfSpacesAndTabs(data.mid(start, end - start));
        if (piece.isEmpty())
            return;
        if (isValidUtf8(piece))
            take(piece);
        else
            ++skippedLines;
    };
    for (qsizetype i = 0; i < data.size();) {
        const int breakLength = lineBreakLength(data, i);
        if (breakLength == 0) {
            ++i;
            continue;
        }
        takePiece(i);
        i += breakLength;
        start = i;
        if (++sinceCheck == kLinesBetweenCancelChecks) {
            sinceCheck = 0;
            if (cancelled && cancelled())
                return;
        }
    }
    takePiece(data.size());
}

// Every line that decodes, in order; one that does not is counted, at no exception's cost.
template <typename Entry, typename Decode>
JournalContents<Entry> decodeLines(
    const QByteArray& data, const FileAccess::Cancelled& cancelled, Decode decode)
{
    JournalContents<Entry> contents;
    forEachLine(data, contents.skippedLines, cancelled, [&](const QByteArray& line) {
        const JsonDecoded<QJsonObject> object = JsonDecoding::objectIn(line);
        JsonDecoded<Entry> entry = object ? decode(*object) : JsonDecoded<Entry>(object.failure());
        if (entry)
            contents.entries.push_back(*entry);
        else
            ++contents.skippedLines;
    });
    return contents;
}

} // namespace

void BusEventPark::appendRecord(const BusEventRecord& record) const
{
    appendLine(JsonWriter::compact(record.toJson()) + '\n');
}

void BusEventPark::append(const BusEvent& event) const
{
    appendLine(line(event));
}

QByteArray BusEventPark::line(const BusEvent& event)
{
    return JsonWriter::compact(event.toJson()) + '\n';
}

void BusEventPark::rotateWhenFull() const
{
    struct stat status { };
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size < m_rotateBytes)
        return;
    const QString rotated = rotatedPath();
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(rotated).constData()) != 0)
        throw FileError(rotated, FileAccess::systemReason(errno), errno);
}

void BusEventPark::appendLine(const QByteArray& line) const
{
    rotateWhenFull();
    ensureFileExists(m_path);
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError(m_path, FileAccess::systemReason(errno), errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        throw FileError(m_path, FileAccess::systemReason(errno), errno);
    if (!S_ISREG(status.st_mode))
        throw FileError(m_path, QStringLiteral("not a regular file"));
    const off_t size = status.st_size;
    QByteArray bytes;
    if (size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, size - 1) != 1)
            throw FileError(m_path, FileAccess::systemReason(errno), errno);
        if (last != '\n')
            bytes += '\n';
    }
    bytes += line;
    try {
        FileAccess::writeAll(fd, m_path, bytes);
    } catch (const FileError&) {
        // The part of the line that fit (on a full disk) goes again: no torn line stays behind.
        [[maybe_unused]] const int ignored = ::ftruncate(fd, size);
        throw;
    }
}

QByteArray BusEventPark::readBytes() const
{
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return {};
    return FileAccess::readRegularFile(m_path, kMaximumReadBytes);
}

JournalContents<BusEventRecord> BusEventPark::loadRecords() const
{
    return recordsIn(readBytes());
}

JournalContents<BusEventRecord> BusEventPark::recordsIn(
    const QByteArray& data, const FileAccess::Cancelled& cancelled)
{
    return decodeLines<BusEventRecord>(
        data, cancelled, [](const QJsonObject& object) { return BusEventDecoding::record(object); });
}

JournalContents<BusEvent> BusEventPark::load() const
{
    return decodeLines<BusEvent>(
        readBytes(), {}, [](const QJsonObject& object) { return BusEventDecoding::event(object); });
}

} // namespace olbrix
