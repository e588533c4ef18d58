#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/hal/Server.h"

#include <functional>
#include <vector>

namespace hal {

/// The property listeners a server keeps: each called on its own queue when the property it
/// listens to changes. Not thread-safe: the server holds its own lock around every call.
class PropertyListeners {
public:
    /// Keeps the listener: kIllegalOperationError for one with no function or no queue, and
    /// kBadObjectError when `isObject` (asked only for a usable listener) says there is no such object.
    OSStatus add(ObjectID object, const PropertyAddress& address, dispatch::Queue queue,
        PropertyListenerBlock listener, const std::function<bool()>& isObject);
    /// kIllegalOperationError when no such listener (the same object, address, queue and block) is kept.
    OSStatus remove(ObjectID object, const PropertyAddress& address, const dispatch::Queue& queue,
        const PropertyListenerBlock& listener);
    /// Queues a call of every listener to the property of `object` at `address`.
    void notify(ObjectID object, const PropertyAddress& address) const;

private:
    struct Entry {
        ObjectID object = 0;
        PropertyAddress address;
        dispatch::Queue queue;
        PropertyListenerBlock block;
    };
    std::vector<Entry> m_entries;
};

} // namespace hal
