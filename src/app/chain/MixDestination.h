#pragma once

#include "core/InsertChain.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace olbrix {

// One destination of the mix (Main or a send): where it plays and how its outputs are tied
// together. A plain value; the mix controller owns the list and keeps the clock, drift flags and
// delay pads naming chosen outputs only.
struct MixDestination {
    static inline const QString mainID = QStringLiteral("main");

    QString id;
    QString name;
    bool isMain = false;
    // In selection order; may repeat a UID, may be empty.
    QStringList outputUIDs;
    InsertChain chain;
    // None: the default clock policy.
    std::optional<QString> preferredClockUID;
    // Explicit choices only; an output without an entry follows the default.
    std::map<QString, bool> driftEnabled;
    // 0 to 500 ms, stored and shown but not applied to the audio.
    std::map<QString, double> outputDelayMs;

    friend bool operator==(const MixDestination&, const MixDestination&) = default;
};

} // namespace olbrix
