/*
 * Builds the read-only index that the roll draws from. A fresh index is an empty one extended, so
 * both ways share the same code. Extending copies the earlier arrays, computes seconds for the new
 * records and merges their positions into the time order.
 */
#include "ui/tools/PianoRollIndex.h"

#include <algorithm>

namespace olbrix {

std::shared_ptr<const PianoRollIndex> PianoRollIndex::of(std::vector<BusEventRecord> records)
{
    return extended(PianoRollIndex {}, std::move(records));
}

std::shared_ptr<const PianoRollIndex> PianoRollIndex::extended(
    const PianoRollIndex& previous, std::vector<BusEventRecord> more)
{
    auto index = std::make_shared<PianoRollIndex>();
    const std::size_t old = previous.records.size();
    index->records.reserve(old + more.size());
    index->records = previous.records;
    index->records.insert(
        index->records.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    if (index->records.empty())
        return index;

    const qint64 startMs = index->records.front().at.toMSecsSinceEpoch();
    index->seconds.reserve(index->records.size());
    // The first record stays the first when more are appended, so seconds already worked out still
    // hold.
    index->seconds = previous.seconds;
    for (std::size_t i = old; i < index->records.size(); ++i)
        index->seconds.push_back(
            static_cast<double>(index->records[i].at.toMSecsSinceEpoch() - startMs) / 1000.0);
    index->span = std::max(index->seconds.back(), 1.0);

    index->byTime.reserve(index->records.size());
    index->byTime = previous.byTime;
    for (std::size_t i = old; i < index->records.size(); ++i)
        index->byTime.push_back(i);
    const auto earlier
        = [&seconds = index->seconds](std::size_t a, std::size_t b) { return seconds[a] < seconds[b]; };
    const auto newPart = index->byTime.begin() + static_cast<std::ptrdiff_t>(old);
    // Being stable, the sort leaves equal times in file order, and so does the merge below.
    std::stable_sort(newPart, index->byTime.end(), earlier);
    // Events arrive in time order, so the merge is rarely more than a comparison.
    if (newPart != index->byTime.begin() && newPart != index->byTime.end()
        && earlier(*newPart, *(newPart - 1)))
        std::inplace_merge(index->byTime.begin(), newPart, index->byTime.end(), earlier);
    return index;
}

} // namespace olbrix
