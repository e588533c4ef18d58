/*
 * Keeps chain presets as JSON files in one folder, one preset to a file, with the file name
 * derived from the preset's name. Saving checks the preset, then checks that the target file is
 * free or holds the same preset, and only then replaces it atomically; loading and listing decode
 * the files again and trust the name inside, not the file name. Refusals are thrown as FileError
 * with a sentence for the user, while decoding errors leave load as they are and can be put into
 * words by describe. Saves and listings share a process-wide lock around files written aside.
 */
#include "audio/ChainPresetStore.h"

#include "core/FileAccess.h"
#include "core/JsonDecoding.h"
#include "core/UserFolders.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <mutex>

namespace olbrix {

namespace {

QString quoted(const QString& fileName)
{
    return QStringLiteral("\u201c") + fileName + QStringLiteral("\u201d");
}

[[noreturn]] void refuse(
    const QString& path, const QString& reason, const QString& description, int error = 0)
{
    throw FileError(path, reason, description, error);
}

// The action completes the sentence, as in: cannot write “Lead.json”, then the reason. The system
// error number is passed on, so callers can still test it.
[[noreturn]] void cannot(const char* action, const QString& path, const FileError& error)
{
    refuse(path, error.reason(),
        QStringLiteral("cannot %1 %2: %3")
            .arg(QLatin1String(action), quoted(QFileInfo(path).fileName()), error.reason()),
        error.systemError());
}

void makeFolder(const QString& folder)
{
    try {
        FileAccess::makeFolders(folder);
    } catch (const FileError& error) {
        refuse(folder, error.reason(),
            QStringLiteral("cannot create the folder %1: %2").arg(quoted(folder), error.reason()),
            error.systemError());
    }
}

// A save and a listing may run on two threads; what one writes aside the other must not take for
// a file a killed run left.
std::mutex& asideMutex()
{
    // One mutex for the whole process, so two stores on the same folder exclude each other too.
    static std::mutex mutex;
    return mutex;
}

// What a file that is about to be replaced holds must be this very preset, or nothing yet.
void requireReplaceable(const QString& path, const QString& name)
{
    const QString file = quoted(QFileInfo(path).fileName());
    QByteArray bytes;
    try {
        bytes = FileAccess::readRegularFile(path, ChainPresetStore::kMaximumFileBytes);
    } catch (const FileError& error) {
        // No file yet, so the name is free. Any other read error refuses the save, because a file
        // that cannot be read cannot be shown to hold this preset.
        if (error.systemError() == ENOENT)
            return;
        cannot("write", path, error);
    }
    // An empty file holds no preset that could be lost, so it may be replaced.
    if (bytes.isEmpty())
        return;
    try {
        const QString held = ChainPreset::decoded(bytes).name;
        // Happens when the caller names another preset's file, or on a file system that ignores
        // case, where 'Lead' and 'lead' meet in one file.
        if (held != name)
            refuse(path, QStringLiteral("holds another preset"),
                QStringLiteral("%1 already holds the preset '%2'").arg(file, held));
    } catch (const ChainPresetDecodeError& error) {
        if (error.kind() == ChainPresetDecodeError::Kind::unsupportedSchema)
            refuse(path, QStringLiteral("holds a newer preset"),
                QStringLiteral("%1 holds a preset saved by a newer version of OLBRIX (format %2); it is kept")
                    .arg(file)
                    .arg(error.version()));
        refuse(path, QStringLiteral("holds an unreadable preset"),
            QStringLiteral("%1 holds a preset OLBRIX cannot read (%2); it is kept")
                .arg(file, ChainPresetStore::describe(error)));
    } catch (const JsonDecodingError&) {
        refuse(path, QStringLiteral("holds no preset"),
            QStringLiteral("%1 is not a chain preset; it is kept").arg(file));
    }
}

bool isValidUtf8(const std::string& bytes)
{
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so the text is made, though
    // unused, before the error is asked for.
    [[maybe_unused]] const QString text
        = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// The folder's entries whose extension is exactly "json", hidden ones too, in file-name order;
// each with whether its name is valid UTF-8 (a name that is not shows U+FFFD where it breaks,
// and cannot be opened by that text). Read by bytes, so that no entry escapes the listing.
std::vector<std::pair<QString, bool>> jsonEntries(const QString& directory)
{
    std::vector<std::pair<QString, bool>> entries;
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(directory).toStdString());
    // The error-code overloads do not throw: a missing folder gives an empty list, and an error on
    // the way ends the listing with what was found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test comes first because the unsigned subtraction would wrap for a shorter
        // name. ".json" alone passes, "Lead.JSON" does not.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        entries.emplace_back(QString::fromUtf8(name.data(), qsizetype(name.size())), isValidUtf8(name));
    }
    // Directory order is unspecified, and this comparison does not depend on the locale, so the
    // same files always come in the same order.
    std::sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    return entries;
}

} // namespace

QStringList ChainPresetStore::Listing::names() const
{
    QStringList result;
    for (const Entry& entry : presets)
        result << entry.name;
    return result;
}

std::optional<QString> ChainPresetStore::Listing::fileFor(const QString& name) const
{
    // Several files may hold the same preset name. The file the name itself would give wins;
    // otherwise it is the first in the listing. With "Lead" in both "Copy.json" and "Lead.json"
    // the answer is "Lead.json".
    const QString own = ChainPresetStore::fileName(name);
    std::optional<QString> first;
    for (const Entry& entry : presets) {
        if (entry.name != name)
            continue;
        if (entry.fileName == own)
            return own;
        if (!first)
            first = entry.fileName;
    }
    return first;
}

ChainPresetStore::ChainPresetStore(const std::optional<QString>& directory)
    : m_directory(directory ? *directory : defaultDirectory())
{
}

QString ChainPresetStore::defaultDirectory()
{
    // The empty text stands for no folder: filePath then refuses, and list gives an empty listing.
    if (!UserFolders::home())
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/OLBRIX/Chains");
}

QString ChainPresetStore::fileName(const QString& presetName)
{
    QString name;
    name.reserve(presetName.size() + 5);
    for (const QChar c : presetName) {
        // The percent sign is escaped as well, so two names cannot give the same text: "A/B"
        // becomes "A%2FB.json", while "A%2FB" becomes "A%252FB.json".
        if (c == u'%')
            name += QStringLiteral("%25");
        else if (c == u'/')
            name += QStringLiteral("%2F");
        else
            name += c;
    }
    return name + QStringLiteral(".json");
}

QString ChainPresetStore::filePath(const QString& fileName) const
{
    // An empty folder would be the working folder.
    if (m_directory.isEmpty())
        refuse(fileName, UserFolders::whyNoHome(),
            QStringLiteral("there is no folder for presets: %1").arg(UserFolders::whyNoHome()));
    return QDir(m_directory).filePath(fileName);
}

void ChainPresetStore::save(const ChainPreset& preset, const std::optional<QString>& intoFile) const
{
    // Throws before anything is created when there is no folder for presets.
    const QString path = filePath(intoFile.value_or(fileName(preset.name)));
    makeFolder(m_directory);
    // Written, it would come back changed, and so be refused on read.
    if (!preset.name.isValidUtf16())
        refuse(path, QStringLiteral("a name that is no text"),
            QStringLiteral("the name holds half of a surrogate pair, which no file can keep"));
    if (qsizetype(preset.slotList.size()) > ChainPreset::kMaximumSlots)
        refuse(path, QStringLiteral("too many inserts"),
            QStringLiteral("a preset keeps at most %1 inserts; the chain holds %2")
                .arg(ChainPreset::kMaximumSlots)
                .arg(preset.slotList.size()));
    // Comes before any file is removed or written, so a refusal leaves the stored presets as they
    // were.
    requireReplaceable(path, preset.name);
    // Held until the save ends, because the file written aside exists until its rename and list
    // clears such files under the same lock.
    const std::lock_guard lock(asideMutex());
    // What an earlier save of this file, killed before its rename, left beside it.
    FileAccess::removeWrittenAside(m_directory, QFileInfo(path).fileName());
    try {
        FileAccess::replaceAtomically(path, preset.encoded());
    } catch (const FileError& error) {
        cannot("write", path, error);
    }
}

ChainPreset ChainPresetStore::load(const QString& name, const std::optional<QString>& fromFile) const
{
    const QString path = filePath(fromFile.value_or(fileName(name)));
    QByteArray bytes;
    try {
        bytes = FileAccess::readRegularFile(path, kMaximumFileBytes);
    } catch (const FileError& error) {
        // A missing file gets its own sentence and keeps ENOENT, so a caller can tell it from one
        // that cannot be read.
        if (error.systemError() == ENOENT)
            refuse(path, error.reason(), QStringLiteral("no stored preset is named '%1'").arg(name), ENOENT);
        cannot("read", path, error);
    }
    // Decoding errors pass through to the caller unchanged.
    ChainPreset preset = ChainPreset::decoded(bytes);
    // The file may have been replaced since it was listed, so the name inside decides whether this
    // is the preset asked for.
    if (preset.name != name)
        refuse(path, QStringLiteral("holds another preset"),
            QStringLiteral("%1 no longer holds the preset '%2'")
                .arg(quoted(QFileInfo(path).fileName()), name));
    return preset;
}

ChainPresetStore::Listing ChainPresetStore::list() const
{
    Listing listing;
    // Must come before the clearing and the listing, since an empty path would make QDir mean the
    // working folder.
    if (m_directory.isEmpty())
        return listing;
    const QDir folder(m_directory);
    {
        // Saves killed before their rename left these; no save of this process runs meanwhile.
        const std::lock_guard lock(asideMutex());
        FileAccess::removeWrittenAside(m_directory, {}, QStringLiteral(".json"));
    }
    for (const auto& [entry, validName] : jsonEntries(m_directory)) {
        if (!validName) {
            listing.unreadable.push_back(
                Unreadable { entry, QStringLiteral("its file name is not valid UTF-8") });
            continue;
        }
        try {
            // Each file has its own try, so one that is damaged or too large lands among the
            // unreadable ones and the rest are still listed.
            const QByteArray bytes = FileAccess::readRegularFile(folder.filePath(entry), kMaximumFileBytes);
            listing.presets.push_back(Entry { ChainPreset::decoded(bytes).name, entry });
        } catch (const FileError& error) {
            // Stands before the general handler to give the bare reason, as the entry already
            // carries the file name.
            listing.unreadable.push_back(Unreadable { entry, error.reason() });
        } catch (const std::exception& error) {
            listing.unreadable.push_back(Unreadable { entry, describe(error) });
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so presets whose names compare equal, such as 'Lead' and 'lead', keep the file-name
    // order of jsonEntries; fileFor's first match rests on that.
    std::stable_sort(listing.presets.begin(), listing.presets.end(),
        [&collator](const Entry& a, const Entry& b) { return collator.compare(a.name, b.name) < 0; });
    return listing;
}

QStringList ChainPresetStore::names() const
{
    // Reads and decodes the whole folder anew on each call; a name held by two files appears
    // twice.
    return list().names();
}

void ChainPresetStore::deletePreset(const QString& name) const
{
    const QString path = filePath(fileName(name));
    // Gives the same sentence and ENOENT as load does for a missing preset.
    if (!QFileInfo::exists(path))
        refuse(path, QStringLiteral("No such file."),
            QStringLiteral("no stored preset is named '%1'").arg(name), ENOENT);
    if (!QFile::remove(path))
        refuse(path, QStringLiteral("cannot remove"),
            QStringLiteral("cannot remove %1").arg(quoted(QFileInfo(path).fileName())));
}

QString ChainPresetStore::describe(const std::exception& error)
{
    // The tests run from the particular to the general, so a decoding error gets its own sentence
    // before the plain description is tried.
    if (const auto* refused = dynamic_cast<const ChainPresetDecodeError*>(&error)) {
        switch (refused->kind()) {
        case ChainPresetDecodeError::Kind::unsupportedSchema:
            return QStringLiteral("the preset was saved by a newer version of OLBRIX (format %1)")
                .arg(refused->version());
        case ChainPresetDecodeError::Kind::tooManySlots:
            return QStringLiteral("the preset holds %1 inserts, more than the %2 a preset may keep")
                .arg(refused->slotCount())
                .arg(ChainPreset::kMaximumSlots);
        }
    }
    if (const auto* damaged = dynamic_cast<const JsonDecodingError*>(&error))
        return QStringLiteral("the preset file is damaged (%1)").arg(damaged->description());
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    // An exception from outside the program's own error types has only its what() text, read as
    // UTF-8.
    return QString::fromUtf8(error.what());
}

} // namespace olbrix
