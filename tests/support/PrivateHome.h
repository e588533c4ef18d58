#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace olbrix::test {

// Points the user's folders (settings, data, cache, music) into `home`, so that a run of the
// program reads and writes nothing of the machine's own user. Call before QApplication exists.
inline void useHome(const QTemporaryDir& home)
{
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    qputenv("XDG_MUSIC_DIR", QFile::encodeName(home.filePath(QStringLiteral("Music"))));
}

} // namespace olbrix::test
