#pragma once

#include <QString>
#include <exception>

namespace olbrix {

// What went wrong, in words, for a status line: no status code and no call name (the traces and
// the log keep those). The system's own errors give their description, anything else its message.
QString failureDescription(const std::exception& error);

// The failure as the engine reports it, call and status included: for the log.
QString technicalDescription(const std::exception& error);

} // namespace olbrix
