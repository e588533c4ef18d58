/*
 * Decides whether HOME can hold the user's files and words the reason when it cannot; both
 * functions test the same conditions in the same order, so they must change together.
 */
#include "core/UserFolders.h"

#include <QDir>
#include <QFileInfo>

namespace olbrix::UserFolders {

namespace {

QString homeVariable()
{
    return QFile::decodeName(qgetenv("HOME"));
}

} // namespace

std::optional<QString> home()
{
    const QString value = homeVariable();
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return std::nullopt;
    const QFileInfo folder(value);
    // Comparing the canonical path also refuses "/." and links to the root.
    if (!folder.isDir() || folder.canonicalFilePath() == QDir::rootPath())
        return std::nullopt;
    return value;
}

// Ask only after home() returned nothing: a usable HOME would fall through to the last reason.
QString whyNoHome()
{
    const QString value = homeVariable();
    if (value.isEmpty())
        return QStringLiteral("HOME is not set");
    if (!QDir::isAbsolutePath(value))
        return QStringLiteral("HOME (\u201c%1\u201d) is no absolute path").arg(value);
    if (!QFileInfo(value).isDir())
        return QStringLiteral("HOME (\u201c%1\u201d) is no folder").arg(value);
    return QStringLiteral("HOME is the root folder, which is no user's");
}

} // namespace olbrix::UserFolders
