#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

// Keeps the stored settings off a settings file Qt cannot read safely. Qt opens the file it reads
// blocking, so a named pipe called "OLBRIX.conf" would hang the start for ever, a device would be
// read without end, and a value Qt decodes on trust (SettingsText) can make it ask for gigabytes
// at every start. Made before the first settings are read, it looks at every file the settings would open
// (a file that is no regular file is never opened; a regular one is read without blocking, up to
// its limit, and its text checked): when one of the user's will not do, the settings of this run
// live in a private folder of their own instead, and when one of the system's will not, the
// system's are left out; each such file is logged once, with why. Destroyed, it puts the standard
// folders back. One at a time; main thread only.
class SettingsFileGuard final {
public:
    struct Irregular {
        QString path;
        // Why, ending a sentence: "is a named pipe", "holds, at line 2, …".
        QString reason;
        friend bool operator==(const Irregular&, const Irregular&) = default;
    };

    SettingsFileGuard();
    ~SettingsFileGuard();
    SettingsFileGuard(const SettingsFileGuard&) = delete;
    SettingsFileGuard& operator=(const SettingsFileGuard&) = delete;

    // The files found, in the order the settings would open them.
    const std::vector<Irregular>& irregular() const { return m_irregular; }
    // Whether this run's own settings live aside (not in the user's settings file).
    bool keepsSettingsAside() const { return m_userAside != nullptr; }

    // Every file the settings of this application read or lock in the user's scope, then in the
    // system's, whether or not it exists.
    static QStringList userFiles();
    static QStringList systemFiles();
    // What is at `path` when it is there and is no regular file (links followed); none otherwise.
    static std::optional<QString> irregularKind(const QString& path);
    // Why Qt may not read the settings file at `path` ("is a named pipe", "holds, at line 2, …");
    // none when it may, or when nothing is there.
    static std::optional<QString> fault(const QString& path);

private:
    std::vector<Irregular> m_irregular;
    std::unique_ptr<QTemporaryDir> m_userAside;
    std::unique_ptr<QTemporaryDir> m_systemAside;
};

} // namespace olbrix
