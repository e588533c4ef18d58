/*
 * Points QSettings away from configuration files that cannot serve as settings, for as long as a
 * guard lives. The constructor checks the user's files, then the system's; one fault in a scope
 * moves that whole scope to an empty temporary folder, and the destructor points it back.
 * QSettings::setPath does not affect QSettings objects that already exist, so the guard must come
 * before them. The organization and application names must be set earlier still, since the file
 * names are built from them.
 */
#include "app/shell/SettingsFileGuard.h"

#include "app/shell/SettingsText.h"
#include "core/AppIdentity.h"
#include "core/Error.h"
#include "core/FileAccess.h"
#include "platform/oslog/Logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

namespace olbrix {

namespace {

// The files Qt's settings read for this application in one folder: the application's own, then
// the organization's.
QStringList filesIn(const QString& folder)
{
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QStringList files;
    if (!application.isEmpty())
        files << folder + u'/' + organization + u'/' + application + QStringLiteral(".conf");
    files << folder + u'/' + organization + QStringLiteral(".conf");
    return files;
}

// Qt keeps a separate path for each format and scope, so both formats have to be moved.
void setPath(QSettings::Scope scope, const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, scope, folder);
    QSettings::setPath(QSettings::IniFormat, scope, folder);
}

} // namespace

QStringList SettingsFileGuard::userFiles()
{
    QStringList files;
    // The user's files are written too, under a lock file beside each.
    for (const QString& file :
        filesIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)))
        files << file << file + QStringLiteral(".lock");
    return files;
}

QStringList SettingsFileGuard::systemFiles()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty())
        folders.removeFirst(); // the user's
    QStringList files;
    for (const QString& folder : folders)
        files << filesIn(folder);
    return files;
}

std::optional<QString> SettingsFileGuard::irregularKind(const QString& path)
{
    // stat follows symbolic links, so a link to a pipe counts as a pipe, and it opens nothing, so
    // a pipe without a writer cannot block the launch. A path that cannot be examined, a missing
    // one included, is not called irregular.
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    return QStringLiteral("no regular file");
}

std::optional<QString> SettingsFileGuard::fault(const QString& path)
{
    if (const auto kind = irregularKind(path))
        return QStringLiteral("is ") + *kind;
    // A lock file is judged by its kind alone, as its content is no settings text, and a missing
    // file is no fault.
    if (path.endsWith(QStringLiteral(".lock")) || !QFileInfo::exists(path))
        return std::nullopt;
    try {
        return SettingsText::fault(FileAccess::readRegularFile(path, SettingsText::kMaximumBytes));
    } catch (const FileError& error) {
        // What cannot be opened here cannot be by Qt either; only a size that gives way matters.
        if (error.systemError() != 0)
            return std::nullopt;
        return QStringLiteral("is ") + error.reason();
    }
}

SettingsFileGuard::SettingsFileGuard()
{
    const oslog::Logger logger(kApplicationPrefix, "settings");
    const auto look = [this, &logger](const QStringList& files, std::unique_ptr<QTemporaryDir>& aside,
                          const QString& outcome) {
        // Goes on after the first fault, so every faulty file is recorded and logged, while the
        // scope still gets a single folder.
        for (const QString& file : files) {
            const auto reason = fault(file);
            if (!reason)
                continue;
            m_irregular.push_back({ file, *reason });
            logger.error(QStringLiteral("the settings file \u201c%1\u201d %2, so OLBRIX does not read it; %3")
                             .arg(file, *reason, outcome)
                             .toStdString());
            if (!aside)
                aside = std::make_unique<QTemporaryDir>(
                    QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                    + QStringLiteral("/olbrix-settings-XXXXXX"));
        }
    };
    look(userFiles(), m_userAside,
        QStringLiteral("this run keeps its settings aside and forgets them when it ends"));
    look(systemFiles(), m_systemAside, QStringLiteral("the system's settings are left out"));
    if (m_userAside)
        setPath(QSettings::UserScope, m_userAside->path());
    if (m_systemAside)
        setPath(QSettings::SystemScope, m_systemAside->path());
}

SettingsFileGuard::~SettingsFileGuard()
{
    // The paths are set back before the members go, and with them the temporary folders and
    // whatever this run stored there.
    if (m_userAside)
        setPath(
            QSettings::UserScope, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Qt has no way back to reading every system folder; the first is the one it reads by default.
    if (m_systemAside) {
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        // Entry 0 is the user's folder, so entry 1 is the first system one; a shorter list gives
        // /etc/xdg.
        setPath(QSettings::SystemScope, folders.value(1, QStringLiteral("/etc/xdg")));
    }
}

} // namespace olbrix
