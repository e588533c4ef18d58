#pragma once

#include "core/BusEvent.h"
#include "core/BusEventRecord.h"
#include "core/Error.h"
#include "core/FileAccess.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace olbrix {

// The journal file did not exist and could not be created. Callers word their own report.
class BusEventParkError : public Error {
public:
    enum class Kind { cannotCreateFile };

    // `systemError`: the error number the system gave, 0 when none.
    explicit BusEventParkError(Kind kind, int systemError = 0)
        : Error(QStringLiteral("cannotCreateFile"))
        , m_kind(kind)
        , m_systemError(systemError)
    {
    }
    Kind kind() const { return m_kind; }
    int systemError() const { return m_systemError; }

    friend bool operator==(const BusEventParkError& a, const BusEventParkError& b)
    {
        return a.m_kind == b.m_kind && a.m_systemError == b.m_systemError;
    }

private:
    Kind m_kind;
    int m_systemError;
};

// What a journal read gives: every line that decoded, in file order, and how many non-blank
// lines did not (a line torn by a crash or a full disk, or one of the other line format).
template <typename Entry> struct JournalContents {
    std::vector<Entry> entries;
    int skippedLines = 0;
};

// The MIDI journal: a JSON Lines file, appended one compact line per event, never rewritten.
// Bounded: once the file holds `rotateBytes`, the next append first moves it whole to the
// rotated file ("<path>.1", replacing the one before) and starts the file afresh, so the two
// together keep the newest events and never more than twice that size.
// Holds only the file's path; copies are interchangeable and neither side locks, so one
// writer at a time (the caller serialises appends), while reads may run alongside.
class BusEventPark {
public:
    // About 600,000 events per file (a line is about 110 bytes): weeks of a controller in use,
    // a minute of a 10,000 events/s flood, and both files read in about a second.
    static constexpr qint64 kRotateBytes = qint64 { 64 } * 1024 * 1024;
    // The most a read takes in: a file this large (a journal from before the bound, or a link
    // to an endless device) is refused before it exhausts memory.
    static constexpr qint64 kMaximumReadBytes = qint64 { 256 } * 1024 * 1024;

    explicit BusEventPark(QString path, qint64 rotateBytes = kRotateBytes)
        : m_path(std::move(path))
        , m_rotateBytes(rotateBytes)
    {
    }
    const QString& path() const { return m_path; }
    // Where the older lines go: "<path>.1".
    QString rotatedPath() const { return rotatedPath(m_path); }
    static QString rotatedPath(const QString& path) { return path + QStringLiteral(".1"); }

    // Creates the folder chain and the file when missing, after moving a full file to the
    // rotated one. A file left without its final line feed (a torn append) gets one first, so
    // the new line stands on its own. Every byte is written or, on a failure, none: the part
    // that fit is cut off again.
    // Throws `FileError` (with the system's reason) or `BusEventParkError`.
    void appendRecord(const BusEventRecord& record) const;
    // Appends in the older line format: the bare event.
    void append(const BusEvent& event) const;

    // A missing or empty file reads as empty. Throws `FileError` when the file cannot be read,
    // is not a regular file (a pipe never blocks the reader) or is larger than `kMaximumReadBytes`.
    JournalContents<BusEventRecord> loadRecords() const;
    // Reads the older line format.
    JournalContents<BusEvent> load() const;
    // The records in a journal's bytes, as `loadRecords` reads them from the file. Asks
    // `cancelled` every thousand lines or so and, once it answers true, stops with what it has.
    static JournalContents<BusEventRecord> recordsIn(
        const QByteArray& data, const FileAccess::Cancelled& cancelled = {});

    // One older-format line, line feed included.
    static QByteArray line(const BusEvent& event);

    friend bool operator==(const BusEventPark&, const BusEventPark&) = default;

private:
    void appendLine(const QByteArray& line) const;
    void rotateWhenFull() const;
    // The whole file; none when missing.
    QByteArray readBytes() const;

    QString m_path;
    qint64 m_rotateBytes;
};

} // namespace olbrix
