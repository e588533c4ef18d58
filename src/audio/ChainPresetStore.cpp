#include "audio/ChainPresetStore.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace olbrix {

namespace {

std::optional<QByteArray> readAll(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

ChainPresetStore::ChainPresetStore(const std::optional<QString>& directory)
    : m_directory(directory ? *directory : defaultDirectory())
{
}

QString ChainPresetStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/OLBRIX/Chains");
}

QString ChainPresetStore::fileName(const QString& presetName)
{
    return QString(presetName).replace(u'/', u'-') + QStringLiteral(".json");
}

QString ChainPresetStore::filePath(const QString& presetName) const
{
    return QDir(m_directory).filePath(fileName(presetName));
}

void ChainPresetStore::save(const ChainPreset& preset) const
{
    if (!QDir().mkpath(m_directory))
        throw FileError(m_directory, QStringLiteral("The folder could not be created."));
    const QByteArray bytes = preset.encoded();
    const QString path = filePath(preset.name);
    // Written aside and moved into place: a reader never sees half a file, and a failed write
    // leaves the earlier file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (!file.commit())
        throw FileError(path, file.errorString());
}

ChainPreset ChainPresetStore::load(const QString& name) const
{
    const QString path = filePath(name);
    QString reason;
    const auto bytes = readAll(path, &reason);
    if (!bytes)
        throw FileError(path, reason);
    return ChainPreset::decoded(*bytes);
}

QStringList ChainPresetStore::names() const
{
    const QDir folder(m_directory);
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList found;
    for (const QString& entry : entries) {
        if (QFileInfo(entry).suffix() != QLatin1String("json"))
            continue;
        const auto bytes = readAll(folder.filePath(entry), nullptr);
        if (!bytes)
            continue;
        try {
            found << ChainPreset::decoded(*bytes).name;
        } catch (const Error&) {
            // Not a preset of ours (or of a newer schema): not listed.
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(found.begin(), found.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return found;
}

void ChainPresetStore::deletePreset(const QString& name) const
{
    const QString path = filePath(name);
    QFile file(path);
    if (!file.exists())
        throw FileError(path, QStringLiteral("No such file."));
    if (!file.remove())
        throw FileError(path, file.errorString());
}

} // namespace olbrix
