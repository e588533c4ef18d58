#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace olbrix {

// Why a JSON text did not decode into a record: not JSON, a required key missing or null, or a
// value of the wrong type or out of the field's range. `path` names where ("slots[0].isBypassed").
class JsonDecodingError : public Error {
public:
    enum class Kind { dataCorrupted, keyNotFound, valueNotFound, typeMismatch };

    JsonDecodingError(Kind kind, const QString& path, const QString& detail);
    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }

private:
    Kind m_kind;
    QString m_path;
};

// Keyed reading of a JSON object, throwing `JsonDecodingError`. Keys not asked for are ignored.
namespace JsonDecoding {

QJsonObject parseObject(const QByteArray& bytes);

QString requireString(const QJsonObject& object, const QString& key, const QString& path);
bool requireBool(const QJsonObject& object, const QString& key, const QString& path);
// A JSON number with no fraction that fits the range.
std::int64_t requireInteger(const QJsonObject& object, const QString& key, const QString& path,
    std::int64_t minimum = INT64_MIN, std::int64_t maximum = INT64_MAX);
double requireNumber(const QJsonObject& object, const QString& key, const QString& path);
QJsonObject requireObject(const QJsonObject& object, const QString& key, const QString& path);
QJsonArray requireArray(const QJsonObject& object, const QString& key, const QString& path);
// Absent or null reads as none.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key, const QString& path);

QString joinPath(const QString& path, const QString& key);

} // namespace JsonDecoding

} // namespace olbrix
