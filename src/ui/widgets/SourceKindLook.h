#pragma once

#include "core/SourceKind.h"

#include <QStringView>

namespace olbrix {

// What every style shows for a kind of source, one row per kind: a new kind is one more row here.
struct SourceKindLook {
    // "App", as a card and an inspector name the kind.
    QStringView name;
    // The symbol a card, an inspector and a tile draw for it.
    QStringView symbol;
    // The strips' short tag ("APP").
    QStringView tag;
    // A canvas tile's mark ("AP") and its panel's heading.
    QStringView mark;
    QStringView heading;
    // The strips' source page: what the kind means for the mix.
    QStringView note;
};

const SourceKindLook& sourceKindLook(const SourceKind& kind);

} // namespace olbrix
