#pragma once

#include "core/BusEventRecord.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace olbrix {

// What the piano roll shows of a journal, ready to draw: the records in file order (in range),
// each one's seconds from the first, and their positions ordered by time. Built and extended
// off the main thread, then shared read-only. Pure; any thread.
struct PianoRollIndex {
    std::vector<BusEventRecord> records;
    std::vector<double> seconds;
    // Record positions by `seconds`, equal times in file order.
    std::vector<std::size_t> byTime;
    // The last record's seconds (file order), at least 1.
    double span = 1;

    static std::shared_ptr<const PianoRollIndex> of(std::vector<BusEventRecord> records);
    // `previous` with `more` appended: the earlier part is copied, only the new part is worked out.
    static std::shared_ptr<const PianoRollIndex> extended(
        const PianoRollIndex& previous, std::vector<BusEventRecord> more);
};

} // namespace olbrix
