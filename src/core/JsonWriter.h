#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace olbrix {

// Writes the application's two JSON files in their fixed layouts: keys ascending at every
// level, "/" escaped as "\/", integral numbers without a fraction, no trailing newline.
namespace JsonWriter {

// One line, no white space: the journal's form.
QByteArray compact(const QJsonObject& object);

// Two-space indent, " : " between key and value: the chain presets' form.
QByteArray pretty(const QJsonObject& object);

} // namespace JsonWriter

} // namespace olbrix
