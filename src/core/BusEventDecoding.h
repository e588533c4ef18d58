#pragma once

#include "core/BusAddress.h"
#include "core/BusEvent.h"
#include "core/BusEventRecord.h"
#include "core/JsonDecoded.h"

#include <QJsonObject>
#include <QString>

// The journal's records from JSON, saying why one does not decode instead of throwing: a journal
// of many damaged lines costs no exception each. The types' `fromJson` throw what these say.
namespace olbrix::BusEventDecoding {

// The channel's range is not checked.
JsonDecoded<BusAddress> address(const QJsonObject& object, const QString& path = {});
// The channel and 0-to-127 ranges are not checked.
JsonDecoded<BusEvent> event(const QJsonObject& object, const QString& path = {});
JsonDecoded<BusEventRecord> record(const QJsonObject& object);

} // namespace olbrix::BusEventDecoding
