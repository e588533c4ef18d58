/*
 * Lists the stored presets off the main thread and keeps the result for views to read. A request
 * takes the next number, the store is read on the presets queue, and the listing comes back to the
 * main thread with that number. `apply` does not check the number, so the receiver asks `isLatest`
 * first and drops an overtaken listing.
 */
#include "app/chain/MixPresetList.h"

#include "core/AppIdentity.h"

#include <QCollator>
#include <algorithm>

namespace olbrix {

void MixPresetList::list(Deliver deliver)
{
    if (!m_queue)
        m_queue = dispatch::Queue(std::string(kApplicationPrefix) + ".presets");
    const quint64 generation = ++m_generation;
    // The task holds its own copy of the store and the number, not `this`, so the presets queue
    // touches no member.
    m_queue.async([store = m_store, generation, deliver = std::move(deliver)] {
        auto listing = store.list();
        dispatch::Queue::main().async([deliver, generation, listing = std::move(listing)]() mutable {
            deliver(generation, std::move(listing));
        });
    });
}

MixPresetList::Applied MixPresetList::apply(Listing listing)
{
    Applied applied;
    m_listing = std::move(listing);
    const QStringList names = m_listing.names();
    if (names != m_names) {
        m_names = names;
        applied.namesChanged = true;
    }
    if (m_listing.unreadable != m_unreadable) {
        // Compared with the old list before it is overwritten below; afterwards no file would
        // count as fresh.
        for (const auto& file : m_listing.unreadable) {
            if (std::find(m_unreadable.begin(), m_unreadable.end(), file) == m_unreadable.end())
                applied.freshlyUnreadable.push_back(file);
        }
        m_unreadable = m_listing.unreadable;
        applied.unreadableChanged = true;
    }
    return applied;
}

bool MixPresetList::insertName(const QString& name)
{
    if (m_names.contains(name))
        return false;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Needs `m_names` sorted in this same case-blind order. The duplicate test above is
    // case-sensitive, so "bass" can join "Bass" and "Drums", and lands at index 1, after its
    // equal.
    const auto at = std::upper_bound(m_names.begin(), m_names.end(), name,
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    m_names.insert(at, name);
    return true;
}

} // namespace olbrix
