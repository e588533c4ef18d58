#pragma once

#include <QString>

namespace olbrix::test {

// Main's id, and the first send's as the mix controller names it.
inline const QString kMain = QStringLiteral("main");
inline const QString kSend = QStringLiteral("send.1");

} // namespace olbrix::test
