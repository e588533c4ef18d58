/*
 * Keeps two JSON lists in one folder, the plug-ins running now and the suspects, and answers
 * questions about suspects from memory. setRunning rewrites or removes the running list; at the
 * next start takeEndedRun turns a list still there into suspects. It has to be called before
 * setRunning is given any plug-ins, which would overwrite the list the last run left. File errors
 * do not leave the public methods as exceptions: the text of the latest one waits for takeFailure.
 */
#include "app/chain/PluginCrashRecord.h"

#include "core/Error.h"
#include "core/FileAccess.h"
#include "core/JsonWriter.h"
#include "core/UserFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace olbrix {

namespace {
const QString kRunningFile = QStringLiteral("running-plugins.json");
const QString kSuspectFile = QStringLiteral("suspect-plugins.json");
constexpr qint64 kRecordLimitBytes = qint64 { 1024 } * 1024;

// The keys have to match those readRecord looks up: an id stored under another key would read back
// empty and its entry be dropped.
QByteArray recordBytes(const std::vector<RecordedPlugin>& plugins)
{
    QJsonArray list;
    for (const RecordedPlugin& plugin : plugins)
        list.append(QJsonObject { { QStringLiteral("format"), plugin.format },
            { QStringLiteral("id"), plugin.id }, { QStringLiteral("name"), plugin.name } });
    return JsonWriter::pretty(QJsonObject { { QStringLiteral("plugins"), list } });
}

// What a record file lists; none when there is no file. An entry without an id is skipped.
std::optional<std::vector<RecordedPlugin>> readRecord(const QString& path)
{
    const auto part = FileAccess::readRegularFileFrom(path, 0, kRecordLimitBytes);
    if (!part)
        return std::nullopt;
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(part->bytes, &parseError);
    // Refuses bytes that do not parse and also valid JSON with something other than an object at
    // the top, such as a bare array.
    if (!document.isObject())
        throw FileError(path, QStringLiteral("not a plug-in record: ") + parseError.errorString());
    std::vector<RecordedPlugin> plugins;
    // A missing "plugins" value reads as an empty array, which gives an empty list rather than
    // nullopt; callers treat both alike.
    for (const auto& entry : document.object().value(QStringLiteral("plugins")).toArray()) {
        const QJsonObject object = entry.toObject();
        RecordedPlugin plugin { object.value(QStringLiteral("format")).toString(),
            object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("name")).toString() };
        if (!plugin.id.isEmpty())
            plugins.push_back(std::move(plugin));
    }
    return plugins;
}

// Replaced by a rename, so a reader finds the old list or the new one. Not flushed to the disk:
// the marker has to outlive the process, which the system's cache does, and it is written as a
// user adds or engages plug-ins, where waiting for the disk would stall the window.
void writeMarker(const QString& path, const QByteArray& bytes)
{
    // In the same folder as the target, because a rename cannot cross file systems. A leftover
    // from an interrupted write is truncated on opening.
    const QString aside = path + QStringLiteral(".new");
    const QByteArray asideName = QFile::encodeName(aside);
    const int fd = ::open(asideName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError(aside, FileAccess::systemReason(errno), errno);
    // On a failed write the partial file goes and the old list stays in place under its own name.
    try {
        FileAccess::writeAll(fd, aside, bytes);
    } catch (...) {
        ::close(fd);
        ::unlink(asideName.constData());
        throw;
    }
    ::close(fd);
    if (::rename(asideName.constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved first, as unlink may overwrite errno.
        const int error = errno;
        ::unlink(asideName.constData());
        throw FileError(path, FileAccess::systemReason(error), error);
    }
}

// A file already gone counts as removed, so callers need not check for it.
void removeFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw FileError(path, FileAccess::systemReason(errno), errno);
}

// The name is left out: a plug-in shown under a new name is still the same suspect.
bool sameIdentity(const RecordedPlugin& plugin, const QString& format, const QString& id)
{
    return plugin.format == format && plugin.id == id;
}
} // namespace

QString PluginCrashRecord::defaultFolder()
{
    if (!UserFolders::home())
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/OLBRIX");
}

PluginCrashRecord::PluginCrashRecord(QString folder)
    : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        return;
    try {
        m_suspects = readRecord(path(kSuspectFile)).value_or(std::vector<RecordedPlugin> {});
    } catch (const std::exception& error) {
        fail(error);
    }
}

QString PluginCrashRecord::path(const QString& fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

std::vector<RecordedPlugin> PluginCrashRecord::takeEndedRun()
{
    if (m_folder.isEmpty())
        return {};
    std::vector<RecordedPlugin> ended;
    try {
        ended = readRecord(path(kRunningFile)).value_or(std::vector<RecordedPlugin> {});
    } catch (const std::exception& error) {
        fail(error);
    }
    bool grew = false;
    // Suspects are not listed twice, yet the returned list holds all that were running: with A
    // suspected and A and B in the marker, only B is added, and both are returned.
    for (const RecordedPlugin& plugin : ended) {
        if (!isSuspect(plugin.format, plugin.id)) {
            m_suspects.push_back(plugin);
            grew = true;
        }
    }
    if (grew)
        saveSuspects();
    // Only once the suspects are kept: a start that dies now finds the marker again.
    try {
        removeFile(path(kRunningFile));
    } catch (const std::exception& error) {
        fail(error);
    }
    return ended;
}

bool PluginCrashRecord::isSuspect(const QString& format, const QString& id) const
{
    return std::any_of(m_suspects.begin(), m_suspects.end(),
        [&](const RecordedPlugin& plugin) { return sameIdentity(plugin, format, id); });
}

void PluginCrashRecord::clearSuspect(const QString& format, const QString& id)
{
    if (std::erase_if(
            m_suspects, [&](const RecordedPlugin& plugin) { return sameIdentity(plugin, format, id); })
        > 0)
        saveSuspects();
}

// Needs no check for an empty folder: the suspects stay empty then, and neither caller gets this
// far.
void PluginCrashRecord::saveSuspects()
{
    try {
        // No file stands for no suspects, which is how the constructor reads it.
        if (m_suspects.empty()) {
            removeFile(path(kSuspectFile));
            return;
        }
        FileAccess::makeFolders(m_folder);
        FileAccess::replaceAtomically(path(kSuspectFile), recordBytes(m_suspects));
    } catch (const std::exception& error) {
        fail(error);
    }
}

void PluginCrashRecord::setRunning(const std::vector<RecordedPlugin>& plugins)
{
    // The list in memory starts empty, so an empty list given before any other touches no file,
    // and a marker from the last run stays for takeEndedRun. Order and names count in the
    // comparison.
    if (m_folder.isEmpty() || plugins == m_running)
        return;
    try {
        if (plugins.empty()) {
            removeFile(path(kRunningFile));
        } else {
            FileAccess::makeFolders(m_folder);
            writeMarker(path(kRunningFile), recordBytes(plugins));
        }
        // Set only after the file work succeeded, so after a failure the same list is tried again
        // on the next call.
        m_running = plugins;
    } catch (const std::exception& error) {
        fail(error);
    }
}

void PluginCrashRecord::fail(const std::exception& error)
{
    // A later failure replaces one not yet taken.
    m_failure = QString::fromUtf8(error.what());
}

std::optional<QString> PluginCrashRecord::takeFailure()
{
    return std::exchange(m_failure, std::nullopt);
}

} // namespace olbrix
