#pragma once

#include <QString>
#include <stdexcept>
#include <utility>

namespace olbrix {

// Base of every error the system throws; `description()` is the readable text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description)
        : std::runtime_error(description.toStdString())
    {
    }
    QString description() const { return QString::fromUtf8(what()); }
};

// A file could not be opened, read or written; carries the path and the system's reason (and
// the system's error number, 0 when the reason is not the system's).
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason, int systemError = 0)
        : FileError(path, reason, path + QStringLiteral(": ") + reason, systemError)
    {
    }
    // With a description worded for the user ("cannot write “Mine.json”: No space left on device").
    FileError(QString path, QString reason, const QString& description, int systemError)
        : Error(description)
        , m_path(std::move(path))
        , m_reason(std::move(reason))
        , m_systemError(systemError)
    {
    }
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    int systemError() const { return m_systemError; }

private:
    QString m_path;
    QString m_reason;
    int m_systemError;
};

} // namespace olbrix
