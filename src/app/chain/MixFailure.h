#pragma once

#include <QString>
#include <exception>

namespace olbrix {

// The readable text of a failure that reaches the mix's status line: the system's own errors and
// the platform's give their description, anything else its message.
QString failureDescription(const std::exception& error);

} // namespace olbrix
