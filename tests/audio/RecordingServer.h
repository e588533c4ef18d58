/*
 * Stands between the code under test and another audio server, forwarding each call and returning
 * the inner server's result unchanged. Creating or destroying an aggregate device is also noted
 * down, before the call goes on, so the record holds what was asked for whether or not it
 * succeeded. A test reads the record through two getters, which may run while other threads are
 * still making calls.
 */
#pragma once

#include "platform/hal/Hal.h"

#include <memory>
#include <mutex>
#include <vector>

// Passes every call to the installed server and remembers the aggregate descriptions it was given,
// so a test can see exactly what was asked for. Install it in place of the server it wraps.
class RecordingServer : public hal::Server {
public:
    // Shares ownership of the wrapped server, which must not be null because the forwarding
    // methods use it without a check.
    explicit RecordingServer(std::shared_ptr<hal::Server> inner)
        : m_inner(std::move(inner))
    {
    }

    // Returns a copy made under the lock, in the order of the calls, so the caller can walk
    // through it while more are added.
    std::vector<hal::Dictionary> createdAggregates() const
    {
        std::lock_guard guard(m_mutex);
        return m_created;
    }
    // Holds the IDs passed in, not descriptions, so the two records cannot be matched by position.
    std::vector<hal::ObjectID> destroyedAggregates() const
    {
        std::lock_guard guard(m_mutex);
        return m_destroyed;
    }

    // The plain forwards take no lock: they touch only m_inner, which is set once in the
    // constructor.
    bool hasProperty(hal::ObjectID o, const hal::PropertyAddress& a) override
    {
        return m_inner->hasProperty(o, a);
    }
    hal::OSStatus isPropertySettable(hal::ObjectID o, const hal::PropertyAddress& a, bool* s) override
    {
        return m_inner->isPropertySettable(o, a, s);
    }
    hal::OSStatus getPropertyDataSize(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t* size) override
    {
        return m_inner->getPropertyDataSize(o, a, qs, q, size);
    }
    hal::OSStatus getPropertyData(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t* size, void* data) override
    {
        return m_inner->getPropertyData(o, a, qs, q, size, data);
    }
    hal::OSStatus setPropertyData(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t size, const void* data) override
    {
        return m_inner->setPropertyData(o, a, qs, q, size, data);
    }
    hal::OSStatus addPropertyListener(hal::ObjectID o, const hal::PropertyAddress& a, dispatch::Queue q,
        hal::PropertyListenerBlock l) override
    {
        // The queue and the block go to the inner server, so notifications do not pass through
        // this class.
        return m_inner->addPropertyListener(o, a, std::move(q), std::move(l));
    }
    hal::OSStatus removePropertyListener(hal::ObjectID o, const hal::PropertyAddress& a, dispatch::Queue q,
        hal::PropertyListenerBlock l) override
    {
        return m_inner->removePropertyListener(o, a, std::move(q), std::move(l));
    }
    hal::OSStatus createProcessTap(const hal::TapDescription& d, hal::ObjectID* tap) override
    {
        return m_inner->createProcessTap(d, tap);
    }
    hal::OSStatus destroyProcessTap(hal::ObjectID tap) override { return m_inner->destroyProcessTap(tap); }
    hal::OSStatus createAggregateDevice(const hal::Dictionary& d, hal::ObjectID* device) override
    {
        {
            // The inner braces release the lock before the call is forwarded. The mutex is not
            // recursive, so a getter called from within the inner server's work would otherwise
            // deadlock.
            std::lock_guard guard(m_mutex);
            m_created.push_back(d);
        }
        return m_inner->createAggregateDevice(d, device);
    }
    hal::OSStatus destroyAggregateDevice(hal::ObjectID device) override
    {
        {
            std::lock_guard guard(m_mutex);
            m_destroyed.push_back(device);
        }
        return m_inner->destroyAggregateDevice(device);
    }
    hal::OSStatus createIOProcIDWithBlock(
        hal::IOProcID* p, hal::ObjectID d, dispatch::Queue q, hal::IOBlock b) override
    {
        return m_inner->createIOProcIDWithBlock(p, d, std::move(q), std::move(b));
    }
    hal::OSStatus destroyIOProcID(hal::ObjectID d, hal::IOProcID p) override
    {
        return m_inner->destroyIOProcID(d, p);
    }
    hal::OSStatus deviceStart(hal::ObjectID d, hal::IOProcID p) override
    {
        return m_inner->deviceStart(d, p);
    }
    hal::OSStatus deviceStop(hal::ObjectID d, hal::IOProcID p) override { return m_inner->deviceStop(d, p); }

private:
    std::shared_ptr<hal::Server> m_inner;
    // Guards the two records below. It is mutable because the const getters lock it too.
    mutable std::mutex m_mutex;
    std::vector<hal::Dictionary> m_created;
    std::vector<hal::ObjectID> m_destroyed;
};
