/*
 * Reads regular files within a size limit, replaces files through a temporary one beside them, and
 * cleans up temporaries left behind. Reads open and check the file, then take it in piece by
 * piece, following growth up to the limit. A replacement runs write, permissions, sync, close and
 * rename in that order, so the target's name never points at half-written data. Failures of the
 * system calls become `FileError` carrying the error number.
 */
#include "core/FileAccess.h"

#include "core/Error.h"
#include "core/FileFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace olbrix::FileAccess {

namespace {

[[noreturn]] void failWith(const QString& path, int error)
{
    throw FileError(path, systemReason(error), error);
}

// Only whole mebibytes are shortened: 2097152 gives "2 MiB", while 1500000 stays "1500000 bytes".
QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = qint64 { 1024 } * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Closes on every path out; a close that fails after a good write is reported by the caller.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // The close's error number, 0 when it succeeded.
    int close()
    {
        const int result = ::close(m_fd);
        // Forgotten even when the close failed, so the destructor cannot close a number that
        // another thread may have been given since.
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

QByteArray encodedPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toLocal8Bit();
}

} // namespace

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void writeAll(int fd, const QString& path, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        int faultError = 0;
        // Asked anew for each write, so a test's fault can strike midway through the bytes.
        const auto allowed = FileFaults::allowedWrite(path, left, &faultError);
        if (!allowed)
            failWith(path, faultError);
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(*allowed));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWith(path, errno);
        }
        // No progress and no error number: without this the loop could spin for ever.
        if (written == 0)
            failWith(path, EIO);
        // Goes on after a short write: if 4 of 10 bytes went down, the next turn offers the
        // remaining 6.
        data += written;
        left -= written;
    }
}

namespace {

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("larger than ") + sizeText(limit);
}

// Reads into `part.bytes` from `offset` on, growing it while the file grows (at most one byte beyond
// `limit` tells), until the end or `cancelled`; answers the bytes read.
qint64 readPieces(
    int fd, const QString& path, qint64 offset, qint64 limit, const Cancelled& cancelled, FilePart& part)
{
    QByteArray& bytes = part.bytes;
    qint64 done = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, which may have grown since its size
        // was taken. With a limit of 100 and 100 bytes read, the buffer grows to 101: reading
        // nothing more means the end, reading one more byte means too large.
        if (done == bytes.size()) {
            if (done > limit)
                throw FileError(path, tooLargeText(limit));
            bytes.resize(static_cast<qsizetype>(std::min(limit + 1, done + 65536)));
            if (done == bytes.size())
                break;
        }
        // Asked before the read that would find the end, so a read can count as cancelled although
        // every byte is already in.
        if (cancelled && cancelled()) {
            part.cancelled = true;
            break;
        }
        // Reads at an explicit position, so a retry after an interruption asks for the same bytes
        // again.
        const ssize_t got = ::pread(fd, bytes.data() + done,
            static_cast<std::size_t>(std::min(kReadPieceBytes, bytes.size() - done)),
            static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failWith(path, errno);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

std::optional<FilePart> readRegularFileFrom(
    const QString& path, qint64 offset, qint64 limit, const Cancelled& cancelled)
{
    // Without O_NONBLOCK, opening a pipe for reading waits for a writer, for ever.
    Descriptor file(::open(encodedPath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failWith(path, errno);
    }
    struct stat status { };
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(file.get(), &status) != 0)
        failWith(path, errno);
    if (!S_ISREG(status.st_mode))
        throw FileError(path, QStringLiteral("not a regular file"));
    // For an offset of 500 in a file now 300 bytes long, `end` is 300 and no bytes come back; an
    // `end` below the offset tells the caller that the file shrank.
    FilePart part { status.st_dev, status.st_ino, std::min<qint64>(offset, status.st_size), {}, false };
    if (status.st_size < offset)
        return part;
    const QString tooLarge = tooLargeText(limit);
    // Refuses a file already too large before any memory is reserved for it.
    if (status.st_size - offset > limit)
        throw FileError(path, tooLarge);
    QByteArray& bytes = part.bytes;
    bytes.resize(static_cast<qsizetype>(status.st_size - offset));
    const qint64 done = readPieces(file.get(), path, offset, limit, cancelled, part);
    if (done > limit)
        throw FileError(path, tooLarge);
    // Drops the unused tail of the buffer, left by room made for growth, a file cut short or a
    // stopped read.
    bytes.resize(static_cast<qsizetype>(done));
    part.end = offset + done;
    return part;
}

QByteArray readRegularFile(const QString& path, qint64 limit)
{
    std::optional<FilePart> part = readRegularFileFrom(path, 0, limit);
    if (!part)
        failWith(path, ENOENT);
    return std::move(part->bytes);
}

void replaceAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // Beside the target (a rename within one folder is atomic), named so no listing of ".json"
    // files takes it for a preset.
    QString aside;
    int fd = -1;
    // O_EXCL refuses a name already taken instead of opening that file. Only such a clash is worth
    // another random name; other errors end the attempt at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        aside = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".")
            + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
        fd = ::open(aside.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            failWith(path, errno);
    }
    if (fd < 0)
        failWith(path, EEXIST);
    Descriptor file(fd);
    // Callers pass `errno` by value, so the unlink cannot overwrite the error reported. The error
    // names the target, not the temporary file.
    const auto fail = [&aside, &path](int error) {
        ::unlink(aside.toLocal8Bit().constData());
        failWith(path, error);
    };
    try {
        // Gets the target's path, so messages and test faults go by the name the caller knows.
        writeAll(file.get(), path, bytes);
    } catch (const FileError& error) {
        ::unlink(aside.toLocal8Bit().constData());
        throw FileError(path, error.reason(), error.systemError());
    }
    struct stat old { };
    // The mask keeps the permission bits and drops the file type. With no old file, the new one
    // keeps the mode it was created with.
    if (::stat(encodedPath(path).constData(), &old) == 0 && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        fail(errno);
    if (const int injected = FileFaults::syncError(path))
        fail(injected);
    // Must come before the rename: otherwise a crash could leave the new name in place with its
    // data not yet on the disk.
    if (::fdatasync(file.get()) != 0)
        fail(errno);
    // Some file systems report a failed write only at the close, while the old file can still be
    // kept.
    if (const int error = file.close())
        fail(error);
    if (::rename(aside.toLocal8Bit().constData(), encodedPath(path).constData()) != 0)
        fail(errno);
    // Makes the rename itself durable. The new file is in place whatever this answers, so a
    // failure here is no failed save.
    const int folder
        = ::open(target.absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

namespace {

// ".<target>.<hex>.tmp", as `replaceAtomically` names what it writes aside.
const QRegularExpression& asidePattern()
{
    // ".Mine.json.1a2b.tmp" captures "Mine.json". One to eight hex digits cover a 32-bit random
    // number written without leading zeros.
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[0-9a-f]{1,8}\\.tmp$"));
    return pattern;
}

} // namespace

bool isWrittenAside(const QString& entryName, const QString& targetName)
{
    const QRegularExpressionMatch match = asidePattern().match(entryName);
    return match.hasMatch() && (targetName.isEmpty() || match.captured(1) == targetName);
}

QStringList removeWrittenAside(const QString& folder, const QString& targetName, const QString& targetSuffix)
{
    QStringList removed;
    const QDir directory(folder);
    // The temporary names start with a dot, so the listing must ask for hidden files.
    const QStringList hidden
        = directory.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : hidden) {
        const QRegularExpressionMatch match = asidePattern().match(entry);
        if (!match.hasMatch())
            continue;
        const QString target = match.captured(1);
        // A given name must match exactly and the suffix is then ignored; the suffix counts only
        // when no name is given.
        if (targetName.isEmpty() ? !target.endsWith(targetSuffix) : target != targetName)
            continue;
        struct stat status { };
        const QByteArray path = QFile::encodeName(directory.filePath(entry));
        // Checks again without following links, as the entry may have changed since the listing. A
        // failure just leaves the name out of the result.
        if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && ::unlink(path.constData()) == 0)
            removed << entry;
    }
    return removed;
}

void makeFolders(const QString& folder)
{
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        failWith(folder, error.value());
}

} // namespace olbrix::FileAccess
