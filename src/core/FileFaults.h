#pragma once

#include <QString>
#include <optional>

namespace olbrix {

// Faults on demand for tests: writes through `FileAccess` fail as a full or failing disk would.
// One fault at a time, for the files whose path contains `pathPart`. Any thread.
struct FileFault {
    QString pathPart;
    // Bytes that may still be written before every write fails with `writeError`; none: no limit.
    std::optional<qint64> bytesBeforeFailure;
    int writeError = 0;
    // Each write puts down at most half of what it is given (at least one byte), as a disk
    // nearly full or a signal may make it.
    bool shortWrites = false;
    // The error number the file's fdatasync returns; 0: none.
    int syncError = 0;
};

namespace FileFaults {

void set(FileFault fault);
void clear();
// Whether a fault is set (tests check that none outlives its test).
bool isSet();

// For FileAccess: how many of `size` bytes one write to `path` may put down (none: the write
// fails with *error), and what its fdatasync returns.
std::optional<qint64> allowedWrite(const QString& path, qint64 size, int* error);
int syncError(const QString& path);

} // namespace FileFaults

} // namespace olbrix
