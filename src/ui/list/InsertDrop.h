#pragma once

#include <optional>
#include <set>
#include <vector>

namespace olbrix {

// What a drop of dragged insert rows asks of the mix controller's `moveSlot(from, to, …)`.
struct SlotMove {
    int from = 0;
    // Counts positions before the move (a list's drop offset).
    int to = 0;

    friend bool operator==(const SlotMove&, const SlotMove&) = default;
};

// The first (smallest) dragged position and the drop offset, unchanged; none when nothing was
// dragged. Only that one slot moves.
std::optional<SlotMove> slotMoveForDrop(const std::set<int>& draggedPositions, int dropOffset);

// The drop offset for a drop at `y` over rows whose vertical centres are `rowCentres` (top to
// bottom): the number of rows whose centre lies above the drop point.
int dropOffsetAt(int y, const std::vector<int>& rowCentres);

} // namespace olbrix
