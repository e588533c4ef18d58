#pragma once

#include "core/JsonDecoding.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace olbrix {

// Why a JSON text did not decode, as a value: a reader of many lines, where damaged ones are
// common, counts them at the price of a comparison instead of an exception each.
struct JsonDecodingFailure {
    JsonDecodingError::Kind kind;
    QString path;
    QString detail;

    JsonDecodingError error() const { return JsonDecodingError(kind, path, detail); }
};

// A decoded value, or why there is none.
template <typename T> class JsonDecoded {
public:
    JsonDecoded(T value)
        : m_outcome(std::move(value))
    {
    }
    JsonDecoded(JsonDecodingFailure failure)
        : m_outcome(std::move(failure))
    {
    }
    explicit operator bool() const { return std::holds_alternative<T>(m_outcome); }
    const T& operator*() const { return std::get<T>(m_outcome); }
    const T* operator->() const { return &std::get<T>(m_outcome); }
    const JsonDecodingFailure& failure() const { return std::get<JsonDecodingFailure>(m_outcome); }
    // The value, or the failure thrown as `JsonDecodingError`.
    T orThrow() &&
    {
        if (const auto* failed = std::get_if<JsonDecodingFailure>(&m_outcome))
            throw failed->error();
        return std::get<T>(std::move(m_outcome));
    }

private:
    std::variant<T, JsonDecodingFailure> m_outcome;
};

// The rules of `JsonDecoding`, saying why a value does not decode instead of throwing: its
// `require…` forms and `parseObject` throw what these say. Keys not asked for are ignored.
namespace JsonDecoding {

JsonDecoded<QJsonObject> objectIn(const QByteArray& bytes);
JsonDecoded<QString> stringAt(const QJsonObject& object, const QString& key, const QString& path);
JsonDecoded<bool> boolAt(const QJsonObject& object, const QString& key, const QString& path);
JsonDecoded<std::int64_t> integerAt(const QJsonObject& object, const QString& key, const QString& path,
    std::int64_t minimum = INT64_MIN, std::int64_t maximum = INT64_MAX);
JsonDecoded<double> numberAt(const QJsonObject& object, const QString& key, const QString& path);
JsonDecoded<QJsonObject> objectAt(const QJsonObject& object, const QString& key, const QString& path);
JsonDecoded<QJsonArray> arrayAt(const QJsonObject& object, const QString& key, const QString& path);
JsonDecoded<std::optional<QString>> optionalStringAt(
    const QJsonObject& object, const QString& key, const QString& path);

} // namespace JsonDecoding

} // namespace olbrix
