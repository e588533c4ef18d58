/*
 * Turns a JSON object into UTF-8 bytes in a fixed form: keys are sorted, so equal objects give
 * equal bytes. writeValue picks the writer for a value's type, and the object and array writers
 * call it back for their members one level deeper. All of them append to the same buffer, and the
 * layout passed down decides whether white space is added.
 */
#include "core/JsonWriter.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace olbrix::JsonWriter {

namespace {

struct Layout {
    bool pretty;
};

// Declared early because objects and arrays call it and it calls them.
void writeValue(QByteArray& out, const QJsonValue& value, const Layout& layout, int depth);

// In the pretty layout depth 2 gives a line break and four spaces; in the compact one nothing is
// written, so callers need not ask which layout is in use.
void newline(QByteArray& out, const Layout& layout, int depth)
{
    if (!layout.pretty)
        return;
    out += '\n';
    out += QByteArray(qsizetype { 2 } * depth, ' ');
}

void writeString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        // char may be signed, and then the bytes of "é" would be negative and pass the test for
        // control characters below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        // JSON permits this escape but does not require it; readers get a plain slash back.
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, const QJsonValue& value)
{
    // An integer held in 64 bits is printed from those bits, since a double would lose digits
    // above 2^53.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        out += QByteArray::number(variant.toLongLong());
        return;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        // JSON has no spelling for these.
        out += "null";
        return;
    }
    // Whole numbers read as integers; anything else in its shortest exact form, never in
    // exponent notation for the magnitudes these files hold (seconds since 1970).
    if (std::trunc(number) == number && std::fabs(number) < 9.0e15) {
        out += QByteArray::number(static_cast<qint64>(number));
        return;
    }
    // Fractions such as 0.25 are written plainly, while 1e-7 or 1e300 go to 'g', which may use an
    // exponent. Zero never gets here, being whole.
    const bool plain = std::fabs(number) >= 1e-6 && std::fabs(number) < 1e16;
    out += QByteArray::number(number, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

void writeObject(QByteArray& out, const QJsonObject& object, const Layout& layout, int depth)
{
    // Handled apart, as the pretty layout would otherwise put a line break between the braces.
    if (object.isEmpty()) {
        out += "{}";
        return;
    }
    QStringList keys = object.keys();
    // QString compares by UTF-16 code unit, not by language, so "B" comes before "a" on every
    // system.
    std::sort(keys.begin(), keys.end());
    out += '{';
    bool first = true;
    for (const QString& key : keys) {
        if (!first)
            out += ',';
        first = false;
        newline(out, layout, depth + 1);
        writeString(out, key);
        out += layout.pretty ? " : " : ":";
        writeValue(out, object.value(key), layout, depth + 1);
    }
    // Back at the container's own depth, so the closing brace lines up with the line that opened
    // it.
    newline(out, layout, depth);
    out += '}';
}

void writeArray(QByteArray& out, const QJsonArray& array, const Layout& layout, int depth)
{
    if (array.isEmpty()) {
        out += "[]";
        return;
    }
    out += '[';
    bool first = true;
    // Elements keep their order, which in JSON carries meaning, unlike that of keys.
    for (const auto& element : array) {
        if (!first)
            out += ',';
        first = false;
        newline(out, layout, depth + 1);
        writeValue(out, element, layout, depth + 1);
    }
    newline(out, layout, depth);
    out += ']';
}

// Undefined has no JSON form and is written as null, so the output stays well-formed.
void writeValue(QByteArray& out, const QJsonValue& value, const Layout& layout, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        writeNumber(out, value);
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array:
        writeArray(out, value.toArray(), layout, depth);
        break;
    case QJsonValue::Object:
        writeObject(out, value.toObject(), layout, depth);
        break;
    }
}

} // namespace

QByteArray compact(const QJsonObject& object)
{
    QByteArray out;
    writeObject(out, object, Layout { false }, 0);
    return out;
}

// No line break follows the last brace.
QByteArray pretty(const QJsonObject& object)
{
    QByteArray out;
    writeObject(out, object, Layout { true }, 0);
    return out;
}

} // namespace olbrix::JsonWriter
