#pragma once

#include "app/chain/MixDestination.h"
#include "core/InsertSlot.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace olbrix {

// What one lettered row of a strip shows and does. Plain value; the slot-row widget draws it.
struct TivaneStripsSlotRowContent {
    enum class Action {
        none, // the plate alone; clicks fall through to the strip
        select, // focuses the strip only
        toggleRoute, // focuses the strip, then flips the route to `destinationID`
        openEditor, // focuses the strip, then opens `slotID`'s editor
        requestPlugin, // focuses the strip, then opens the plug-in picker
    };

    QString letter;
    QString label;
    std::optional<QString> trailing;
    QColor tint;
    bool filled = false;
    bool dimmed = false;
    bool alert = false;
    Action action = Action::none;
    QString destinationID;
    QUuid slotID;

    friend bool operator==(const TivaneStripsSlotRowContent&, const TivaneStripsSlotRowContent&) = default;
};

// The three ASSIGN rows of a source strip over the mix's destinations (Main first): with four or
// more, row c sums up the rest and only focuses.
std::vector<TivaneStripsSlotRowContent> tivaneStripsAssignRows(
    const QSet<QString>& routedIDs, const std::vector<MixDestination>& destinations);

// The three INSERTS rows of a destination strip: a filled row opens its editor, an empty one the
// picker; with four or more inserts row c sums up the rest and only focuses.
std::vector<TivaneStripsSlotRowContent> tivaneStripsInsertRows(const std::vector<InsertSlot>& inserts);

} // namespace olbrix
