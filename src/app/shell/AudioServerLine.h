#pragma once

#include <QString>

namespace olbrix {

// The sidebar footer's line: the world's description ("Audio server: PipeWire"), followed by
// " — not answering" while the server does not answer. Empty stays empty (nothing to show).
QString audioServerLine(const QString& description, bool answering);

} // namespace olbrix
