#pragma once

#include <QDateTime>
#include <QString>

namespace olbrix {

// "OLBRIX 2026-03-03 14.05.09": the recording's name, to the second, in the user's time zone.
QString recordingBaseName(const QDateTime& startedAt);

// `baseName`, or when "<baseName>.<extension>" already exists in `directory`, the first of
// "<baseName> 2", "<baseName> 3", … whose file does not, so a take never replaces another.
QString uniqueRecordingBaseName(const QString& directory, const QString& baseName, const QString& extension);

} // namespace olbrix
