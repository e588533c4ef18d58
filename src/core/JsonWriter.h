#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace olbrix::JsonWriter {

// One line, no white space: the journal's form.
QByteArray compact(const QJsonObject& object);

// Two-space indent, " : " between key and value: the chain presets' form.
QByteArray pretty(const QJsonObject& object);

} // namespace olbrix::JsonWriter
