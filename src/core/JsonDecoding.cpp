/*
 * Reads typed values out of JSON and, when one can't be read, says what kind of fault it was and
 * where. The keyed readers except the optional one start in valueAt, which tells a missing key
 * from a null; each reader then checks the type itself and returns either the value or a failure.
 * The throwing functions further down hold no checks of their own: each calls its non-throwing
 * twin and unwraps the result. Callers pass the path of the object they are reading, and the key
 * is joined to it only when a failure is built.
 */
#include "core/JsonDecoding.h"

#include "core/JsonDecoded.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

namespace olbrix {

namespace {

// No default case, so a compiler can warn when a new kind is left out; the empty string after the
// switch is for values outside the enumerators.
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

// Kind, place and detail become one line: keyNotFound with path "slots[0].id" reads "key not found
// at slots[0].id: no value for key "id"". An empty path, as for a fault in the whole text, drops
// the " at " part.
QString describe(JsonDecodingError::Kind kind, const QString& path, const QString& detail)
{
    QString text = kindText(kind);
    if (!path.isEmpty())
        text += QStringLiteral(" at ") + path;
    return text + QStringLiteral(": ") + detail;
}

} // namespace

// The base class gets the finished sentence, while kind and path are kept apart so that a handler
// can branch on them without parsing the message.
JsonDecodingError::JsonDecodingError(Kind kind, const QString& path, const QString& detail)
    : Error(describe(kind, path, detail))
    , m_kind(kind)
    , m_path(path)
{
}

namespace JsonDecoding {

namespace {

JsonDecodingFailure failure(JsonDecodingError::Kind kind, QString path, QString detail)
{
    return JsonDecodingFailure { kind, std::move(path), std::move(detail) };
}

// Absent and null are separate failures here, so the readers built on this function only have to
// check the type of a value that is really there.
JsonDecoded<QJsonValue> valueAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const auto it = object.constFind(key);
    // This test must come before any use of the iterator, since the end position may not be
    // dereferenced.
    if (it == object.constEnd())
        return failure(JsonDecodingError::Kind::keyNotFound, joinPath(path, key),
            QStringLiteral("no value for key \"%1\"").arg(key));
    if (it->isNull())
        return failure(JsonDecodingError::Kind::valueNotFound, joinPath(path, key),
            QStringLiteral("null for key \"%1\"").arg(key));
    // Builds a value of its own, as what the iterator refers to belongs to the object and may not
    // outlive it.
    return QJsonValue(it.value());
}

// Used for a number outside the allowed range as well as for a wrong JSON type; both count as
// typeMismatch.
JsonDecodingFailure mismatch(const QString& path, const QString& key, const QString& expected)
{
    return failure(JsonDecodingError::Kind::typeMismatch, joinPath(path, key),
        QStringLiteral("expected %1").arg(expected));
}

// JSON may escape half of a surrogate pair alone ("\ud800"); such a text is no Unicode, and
// would come back changed from any file written in UTF-8.
JsonDecoded<QString> unicodeText(const QJsonValue& value, const QString& path, const QString& key)
{
    QString text = value.toString();
    if (!text.isValidUtf16())
        return failure(JsonDecodingError::Kind::dataCorrupted, joinPath(path, key),
            QStringLiteral("a text holds half of a surrogate pair"));
    return text;
}

} // namespace

// "slots[0]" and "isBypassed" give "slots[0].isBypassed"; an empty path means the top level, so
// the key stands alone without a leading dot.
QString joinPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + u'.' + key;
}

// Both failures carry an empty path because no key has been read yet. Valid JSON whose top level
// is an array is a typeMismatch, not corrupted data.
JsonDecoded<QJsonObject> objectIn(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(JsonDecodingError::Kind::dataCorrupted, {},
            QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return failure(JsonDecodingError::Kind::typeMismatch, {}, QStringLiteral("expected an object"));
    return document.object();
}

JsonDecoded<QString> stringAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isString())
        return mismatch(path, key, QStringLiteral("a string"));
    return unicodeText(*value, path, key);
}

JsonDecoded<bool> boolAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isBool())
        return mismatch(path, key, QStringLiteral("a boolean"));
    return value->toBool();
}

// Both bounds are inclusive. A number takes one of two ways to 64 bits, depending on how Qt holds
// it, and only then meets the caller's range.
JsonDecoded<std::int64_t> integerAt(const QJsonObject& object, const QString& key, const QString& path,
    std::int64_t minimum, std::int64_t maximum)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isDouble())
        return mismatch(path, key, QStringLiteral("an integer"));
    // Qt reports every number as Double, but the variant shows whether it is held as a 64-bit
    // integer. Reading such a value as a double would round it above 2^53: 9007199254740993 would
    // become 9007199254740992.
    const QVariant variant = value->toVariant();
    std::int64_t integer = 0;
    if (variant.typeId() == QMetaType::LongLong) {
        integer = variant.toLongLong();
    } else {
        // 2.5 fails because trunc gives 2, and 1e300 is whole but fails the upper bound. The
        // bounds must be tested before the cast, which is undefined for a double that does not
        // fit.
        const double number = value->toDouble();
        // 2^63 itself is out of range, hence the strict bound.
        if (std::trunc(number) != number || number < -9223372036854775808.0
            || number >= 9223372036854775808.0)
            return mismatch(path, key, QStringLiteral("an integer"));
        integer = static_cast<std::int64_t>(number);
    }
    // With bounds 0 and 4, a 5 fails with "expected an integer from 0 to 4".
    if (integer < minimum || integer > maximum)
        return mismatch(path, key, QStringLiteral("an integer from %1 to %2").arg(minimum).arg(maximum));
    return integer;
}

// Takes whole numbers and fractions alike; an integer too large for a double's 53 bits comes back
// rounded.
JsonDecoded<double> numberAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isDouble())
        return mismatch(path, key, QStringLiteral("a number"));
    return value->toDouble();
}

JsonDecoded<QJsonObject> objectAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isObject())
        return mismatch(path, key, QStringLiteral("an object"));
    return value->toObject();
}

JsonDecoded<QJsonArray> arrayAt(const QJsonObject& object, const QString& key, const QString& path)
{
    const JsonDecoded<QJsonValue> value = valueAt(object, key, path);
    if (!value)
        return value.failure();
    if (!value->isArray())
        return mismatch(path, key, QStringLiteral("an array"));
    return value->toArray();
}

// Does not go through valueAt, which would turn absent and null into failures. Only those two read
// as none: a number or a broken text under the key still fails.
JsonDecoded<std::optional<QString>> optionalStringAt(
    const QJsonObject& object, const QString& key, const QString& path)
{
    // value() gives Undefined for a key that is absent, so one lookup covers both cases.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return mismatch(path, key, QStringLiteral("a string"));
    JsonDecoded<QString> text = unicodeText(value, path, key);
    if (!text)
        return text.failure();
    return std::optional<QString>(*text);
}

// Throws for malformed JSON and also for well-formed JSON that is not an object.
QJsonObject parseObject(const QByteArray& bytes)
{
    return objectIn(bytes).orThrow();
}

QString requireString(const QJsonObject& object, const QString& key, const QString& path)
{
    return stringAt(object, key, path).orThrow();
}

bool requireBool(const QJsonObject& object, const QString& key, const QString& path)
{
    return boolAt(object, key, path).orThrow();
}

// With the header's default bounds the range check can't fail, so only a missing, null, fractional
// or too large value throws.
std::int64_t requireInteger(const QJsonObject& object, const QString& key, const QString& path,
    std::int64_t minimum, std::int64_t maximum)
{
    return integerAt(object, key, path, minimum, maximum).orThrow();
}

double requireNumber(const QJsonObject& object, const QString& key, const QString& path)
{
    return numberAt(object, key, path).orThrow();
}

QJsonObject requireObject(const QJsonObject& object, const QString& key, const QString& path)
{
    return objectAt(object, key, path).orThrow();
}

QJsonArray requireArray(const QJsonObject& object, const QString& key, const QString& path)
{
    return arrayAt(object, key, path).orThrow();
}

// A missing key returns none without throwing; a value of the wrong type throws.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key, const QString& path)
{
    return optionalStringAt(object, key, path).orThrow();
}

} // namespace JsonDecoding

} // namespace olbrix
