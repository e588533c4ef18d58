#pragma once

#include "core/ChainPreset.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace olbrix {

// Keeps chain presets on disk, one JSON file per preset in one folder. A stored preset is known
// by the name inside its file; its file is named after that name (`fileName`). A plain value.
// `list` may run on any thread; the rest on the main thread.
class ChainPresetStore final {
public:
    // The most a preset file may hold: far more than any chain's states, little enough that a
    // stray large file is refused before it is read.
    static constexpr qint64 kMaximumFileBytes = qint64 { 8 } * 1024 * 1024;

    // A preset file that decoded: the name inside it and the file's name in the folder.
    struct Entry {
        QString name;
        QString fileName;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // A ".json" file that is no preset this version can read, and why, in words.
    struct Unreadable {
        QString fileName;
        QString reason;
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    struct Listing {
        // Sorted by name in the user's locale without regard to case, stably.
        std::vector<Entry> presets;
        // In file-name order.
        std::vector<Unreadable> unreadable;

        QStringList names() const;
        // The file holding `name`: the one named after it when it does, else the first listed.
        std::optional<QString> fileFor(const QString& name) const;
    };

    // On `directory`, or on "OLBRIX/Chains" in the user's application data folder when none.
    // Nothing is created or examined here.
    explicit ChainPresetStore(const std::optional<QString>& directory = std::nullopt);

    const QString& directory() const { return m_directory; }

    static QString defaultDirectory();
    // The name with "%" written "%25" and "/" written "%2F", followed by ".json": two names
    // never share a file, and nothing else is changed.
    static QString fileName(const QString& presetName);

    // Creates the folder when missing and replaces the preset's file atomically (written aside,
    // flushed to the disk, renamed over it): a failure leaves the old file byte for byte. Into
    // `intoFile` (a file the last listing found holding this name), else the file named after
    // the name. Refuses a file that holds another preset, one of a newer version, or one that is
    // no preset (an empty file excepted). Throws `FileError` (its description in words), never
    // anything else.
    void save(const ChainPreset& preset, const std::optional<QString>& intoFile = std::nullopt) const;
    // From `fromFile` (as for `save`), else the file named after the name; the file must hold
    // that name. Throws `FileError` (missing, not a regular file, larger than the limit,
    // unreadable, holding another name) and the decoder's errors.
    ChainPreset load(const QString& name, const std::optional<QString>& fromFile = std::nullopt) const;
    // Every ".json" entry of the folder (hidden ones too), each read up to the limit and only
    // when it is a regular file; one whose name is not valid UTF-8 is unreadable (its name shown
    // with U+FFFD where it breaks). Never throws.
    Listing list() const;
    // `list().names()`.
    QStringList names() const;
    // Throws `FileError`, also when there is no such file.
    void deletePreset(const QString& name) const;

    // The words a user reads for what `save` or `load` threw: the store's own descriptions,
    // and the decoder's errors worded ("saved by a newer OLBRIX", "not a chain preset").
    static QString describe(const std::exception& error);

private:
    QString filePath(const QString& fileName) const;

    QString m_directory;
};

} // namespace olbrix
