#pragma once

#include "core/ChainPreset.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace olbrix {

// Keeps chain presets on disk, one JSON file per preset in one folder. A stored preset is known
// by the name inside its file; its file is named after that name. A plain value; main thread.
class ChainPresetStore final {
public:
    // On `directory`, or on "OLBRIX/Chains" in the user's application data folder when none.
    // Nothing is created or examined here.
    explicit ChainPresetStore(const std::optional<QString>& directory = std::nullopt);

    const QString& directory() const { return m_directory; }

    static QString defaultDirectory();
    // The name with every "/" replaced by "-", followed by ".json"; nothing else is changed.
    static QString fileName(const QString& presetName);

    // Creates the folder when missing and writes the preset's file atomically, replacing an
    // earlier one of that name. Throws `FileError`.
    void save(const ChainPreset& preset) const;
    // Throws `FileError` when the file is missing or unreadable, and the decoder's errors.
    ChainPreset load(const QString& name) const;
    // The names inside every decodable ".json" file of the folder, sorted by the user's locale
    // without regard to case; files that do not read or decode are left out. Never throws.
    QStringList names() const;
    // Throws `FileError`, also when there is no such file.
    void deletePreset(const QString& name) const;

private:
    QString filePath(const QString& presetName) const;

    QString m_directory;
};

} // namespace olbrix
