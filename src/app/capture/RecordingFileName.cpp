/*
 * Builds a recording's name from its start time and finds a free variant by testing for existing
 * files, extension included.
 */
#include "app/capture/RecordingFileName.h"

#include <QDir>
#include <QFileInfo>

namespace olbrix {

QString recordingBaseName(const QDateTime& startedAt)
{
    return QStringLiteral("OLBRIX ") + startedAt.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString uniqueRecordingBaseName(const QString& directory, const QString& baseName, const QString& extension)
{
    const QDir folder(directory);
    const auto taken = [&](const QString& name) {
        return QFileInfo::exists(folder.filePath(name + QLatin1Char('.') + extension));
    };
    if (!taken(baseName))
        return baseName;
    // Numbering starts at 2 because the plain name counts as the first: with "A.wav" and "A 2.wav"
    // present, "A" becomes "A 3".
    for (int n = 2;; ++n) {
        QString candidate = baseName + QLatin1Char(' ') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace olbrix
