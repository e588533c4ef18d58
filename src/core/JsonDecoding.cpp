#include "core/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

namespace olbrix {

namespace {

QString kindText(JsonDecodingError::Kind kind)
{
    switch (kind) {
    case JsonDecodingError::Kind::dataCorrupted:
        return QStringLiteral("data corrupted");
    case JsonDecodingError::Kind::keyNotFound:
        return QStringLiteral("key not found");
    case JsonDecodingError::Kind::valueNotFound:
        return QStringLiteral("value not found");
    case JsonDecodingError::Kind::typeMismatch:
        return QStringLiteral("type mismatch");
    }
    return {};
}

QString describe(JsonDecodingError::Kind kind, const QString& path, const QString& detail)
{
    QString text = kindText(kind);
    if (!path.isEmpty())
        text += QStringLiteral(" at ") + path;
    return text + QStringLiteral(": ") + detail;
}

} // namespace

JsonDecodingError::JsonDecodingError(Kind kind, const QString& path, const QString& detail)
    : Error(describe(kind, path, detail))
    , m_kind(kind)
    , m_path(path)
{
}

namespace JsonDecoding {

namespace {

QJsonValue require(const QJsonObject& object, const QString& key, const QString& path)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, joinPath(path, key),
            QStringLiteral("no value for key \"%1\"").arg(key));
    if (it->isNull())
        throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, joinPath(path, key),
            QStringLiteral("null for key \"%1\"").arg(key));
    return *it;
}

[[noreturn]] void mismatch(const QString& path, const QString& key, const QString& expected)
{
    throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, joinPath(path, key),
        QStringLiteral("expected %1").arg(expected));
}

} // namespace

QString joinPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + u'.' + key;
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, {}, QStringLiteral("expected an object"));
    return document.object();
}

namespace {

// JSON may escape half of a surrogate pair alone ("\ud800"); such a text is no Unicode, and
// would come back changed from any file written in UTF-8.
QString unicodeText(const QJsonValue& value, const QString& path, const QString& key)
{
    QString text = value.toString();
    if (!text.isValidUtf16())
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, joinPath(path, key),
            QStringLiteral("a text holds half of a surrogate pair"));
    return text;
}

} // namespace

QString requireString(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isString())
        mismatch(path, key, QStringLiteral("a string"));
    return unicodeText(value, path, key);
}

bool requireBool(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isBool())
        mismatch(path, key, QStringLiteral("a boolean"));
    return value.toBool();
}

std::int64_t requireInteger(const QJsonObject& object, const QString& key, const QString& path,
    std::int64_t minimum, std::int64_t maximum)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isDouble())
        mismatch(path, key, QStringLiteral("an integer"));
    const QVariant variant = value.toVariant();
    std::int64_t integer = 0;
    if (variant.typeId() == QMetaType::LongLong) {
        integer = variant.toLongLong();
    } else {
        const double number = value.toDouble();
        // 2^63 itself is out of range, hence the strict bound.
        if (std::trunc(number) != number || number < -9223372036854775808.0
            || number >= 9223372036854775808.0)
            mismatch(path, key, QStringLiteral("an integer"));
        integer = static_cast<std::int64_t>(number);
    }
    if (integer < minimum || integer > maximum)
        mismatch(path, key, QStringLiteral("an integer from %1 to %2").arg(minimum).arg(maximum));
    return integer;
}

double requireNumber(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isDouble())
        mismatch(path, key, QStringLiteral("a number"));
    return value.toDouble();
}

QJsonObject requireObject(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isObject())
        mismatch(path, key, QStringLiteral("an object"));
    return value.toObject();
}

QJsonArray requireArray(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = require(object, key, path);
    if (!value.isArray())
        mismatch(path, key, QStringLiteral("an array"));
    return value.toArray();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        mismatch(path, key, QStringLiteral("a string"));
    return unicodeText(value, path, key);
}

} // namespace JsonDecoding

} // namespace olbrix
