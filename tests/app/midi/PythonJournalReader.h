#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace olbrix::test {

// One journal line as python3's json module reads it.
struct JournalLine {
    double at = 0;
    int bank = -1;
    int channel = 0;
    QString kind;
    int number = -1;
    int value = -1;
};

// Reads a journal file with an independent JSON Lines reader (python3's json module). Gives
// nothing, with the reader's complaint in *error, when any line is torn, lacks its line feed or
// is not a whole record. A missing file reads as no lines.
std::optional<std::vector<JournalLine>> readJournalWithPython(const QString& path, QString* error);

} // namespace olbrix::test
