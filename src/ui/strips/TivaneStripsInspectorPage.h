#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "ui/strips/TivaneStripsID.h"

#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

// Which page the strips inspector shows for the focus.
struct TivaneStripsInspectorPage {
    enum class Kind { source, destination, gone };
    Kind kind = Kind::gone;
    // The focused strip's id (source or destination); the message when it is gone.
    QString id;
    QString goneMessage;
    friend bool operator==(const TivaneStripsInspectorPage&, const TivaneStripsInspectorPage&) = default;
};

TivaneStripsInspectorPage tivaneStripsInspectorPage(const TivaneStripsID& focus,
    const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations);

// The source page's mark ("APP", "HW", "SYS") and its note.
QString tivaneStripsSourceMark(const SourceKind& kind);
QString tivaneStripsSourceNote(const SourceKind& kind);

} // namespace olbrix
