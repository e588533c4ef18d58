#pragma once

#include <QString>
#include <stdexcept>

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

// A file could not be opened, read or written; carries the path and the system's reason.
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason)
        : Error(path + QStringLiteral(": ") + reason)
        , m_path(path)
    {
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace olbrix
