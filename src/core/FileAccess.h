#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

// File reads and writes that check every error and trust nothing they open. POSIX underneath;
// tests inject faults through `FileFaults`. Any thread.
namespace olbrix::FileAccess {

// The system's words for an error number ("No space left on device").
QString systemReason(int error);

// Writes every byte to `fd`, going on after a short write or an interruption. Throws `FileError`
// (`path`, the system's reason) at the first failure; what was written before it stays.
void writeAll(int fd, const QString& path, const QByteArray& bytes);

// The most one read call takes in. A kernel that does not preempt itself (the common server
// setting) hands the processor back only between calls, so one call copying a 100 MiB journal
// kept a thread that shares the processor (the window's) from running for tens of milliseconds.
inline constexpr qint64 kReadPieceBytes = qint64 { 256 } * 1024;

// Asked between pieces of a long read; true stops it. None: the read is never stopped.
using Cancelled = std::function<bool()>;

// What a read from an offset took in: which file it was, the bytes from the offset to the end
// (as far as it got when stopped) and where they end.
struct FilePart {
    dev_t device = 0;
    ino_t inode = 0;
    // The offset plus the bytes read: the file's size when the read was not stopped, or when
    // that is below the offset (the file was cut short or replaced).
    qint64 end = 0;
    QByteArray bytes;
    bool cancelled = false;
};

// Reads a regular file from `offset` to its end, at most `limit` bytes; none when nothing is at
// `path`. Never waits for a writer (a pipe named like the file) and never reads a device (a link
// to /dev/zero): it opens without blocking and refuses what is not a regular file. Throws
// `FileError` with the system's reason (error number set), "not a regular file" or "larger than
// <limit>". Reads in pieces of `kReadPieceBytes`, asking `cancelled` before each.
std::optional<FilePart> readRegularFileFrom(
    const QString& path, qint64 offset, qint64 limit, const Cancelled& cancelled = {});

// A whole regular file of at most `limit` bytes, as `readRegularFileFrom` reads it; a missing
// file throws `FileError` with the system's reason.
QByteArray readRegularFile(const QString& path, qint64 limit);

// Replaces the file at `path` so that it holds either its old bytes or `bytes`, also across a
// crash or a full disk: written to a new file beside it, flushed to the disk (fdatasync), closed,
// then renamed over it, every step checked. A failure removes the new file and throws
// `FileError`; the old file stays byte for byte. The new file keeps the old one's permissions.
void replaceAtomically(const QString& path, const QByteArray& bytes);

// Whether `entryName`, a name in a folder, is one of the new files `replaceAtomically` writes
// beside a file (".<file>.<hex>.tmp"): beside `targetName`, or beside any file when that is empty.
bool isWrittenAside(const QString& entryName, const QString& targetName = {});
// Removes from `folder` the new files a replacement killed before its rename left beside
// `targetName` (beside any file whose name ends in `targetSuffix`, when `targetName` is empty).
// Regular files only; what cannot be removed stays. Returns the names removed. Only where no
// replacement of the same files runs at the same time.
QStringList removeWrittenAside(
    const QString& folder, const QString& targetName, const QString& targetSuffix = {});

// Creates `folder` and any missing parents. Throws `FileError` (`folder`, the system's reason,
// error number set) when it cannot, also when something that is no folder stands in the way.
void makeFolders(const QString& folder);

} // namespace olbrix::FileAccess
