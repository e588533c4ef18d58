#include "app/shell/SettingsFileGuard.h"

#include "core/AppIdentity.h"
#include "platform/oslog/Logger.h"

#include <QCoreApplication>
#include <QFile>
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

SettingsFileGuard::SettingsFileGuard()
{
    const oslog::Logger logger(kApplicationPrefix, "settings");
    const auto look = [this, &logger](const QStringList& files, std::unique_ptr<QTemporaryDir>& aside,
                          const QString& outcome) {
        for (const QString& file : files) {
            const auto kind = irregularKind(file);
            if (!kind)
                continue;
            m_irregular.push_back({ file, *kind });
            logger.error(QStringLiteral("the settings file \u201c%1\u201d is %2, so it is never opened; %3")
                             .arg(file, *kind, outcome)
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
    if (m_userAside)
        setPath(
            QSettings::UserScope, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Qt has no way back to reading every system folder; the first is the one it reads by default.
    if (m_systemAside) {
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        setPath(QSettings::SystemScope, folders.value(1, QStringLiteral("/etc/xdg")));
    }
}

} // namespace olbrix
