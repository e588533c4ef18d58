/*
 * Keeps listeners in a list in the order they were added and queues their calls when a property
 * changes. Adding does not look for duplicates, so a listener added twice is called twice.
 */
#include "platform/hal/PropertyListeners.h"

#include <algorithm>

namespace hal {

OSStatus PropertyListeners::add(ObjectID object, const PropertyAddress& address, dispatch::Queue queue,
    PropertyListenerBlock listener, const std::function<bool()>& isObject)
{
    if (!listener || !*listener || !queue)
        return kIllegalOperationError;
    if (!isObject())
        return kBadObjectError;
    m_entries.push_back({ object, address, std::move(queue), std::move(listener) });
    return kNoError;
}

OSStatus PropertyListeners::remove(ObjectID object, const PropertyAddress& address,
    const dispatch::Queue& queue, const PropertyListenerBlock& listener)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.object == object && e.address == address && e.queue == queue && e.block == listener;
    });
    if (found == m_entries.end())
        return kIllegalOperationError;
    // Erases the first match only; a listener added twice has to be removed twice.
    m_entries.erase(found);
    return kNoError;
}

void PropertyListeners::notify(ObjectID object, const PropertyAddress& address) const
{
    for (const Entry& entry : m_entries) {
        if (entry.object != object || entry.address != address)
            continue;
        // The task holds its own share of the block and a copy of the address, so it can still run
        // after the entry is removed.
        entry.queue.async([block = entry.block, address] { (*block)(1, &address); });
    }
}

} // namespace hal
