#pragma once

#include "platform/hal/Hal.h"

#include <memory>
#include <mutex>
#include <vector>

// Passes every call to the installed server and remembers the aggregate descriptions it was given,
// so a test can see exactly what was asked for. Install it in place of the server it wraps.
class RecordingServer : public hal::Server {
public:
    explicit RecordingServer(std::shared_ptr<hal::Server> inner)
        : inner_(std::move(inner))
    {
    }

    std::vector<hal::Dictionary> createdAggregates() const
    {
        std::lock_guard guard(mutex_);
        return created_;
    }
    std::vector<hal::ObjectID> destroyedAggregates() const
    {
        std::lock_guard guard(mutex_);
        return destroyed_;
    }

    bool hasProperty(hal::ObjectID o, const hal::PropertyAddress& a) override
    {
        return inner_->hasProperty(o, a);
    }
    hal::OSStatus isPropertySettable(hal::ObjectID o, const hal::PropertyAddress& a, bool* s) override
    {
        return inner_->isPropertySettable(o, a, s);
    }
    hal::OSStatus getPropertyDataSize(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t* size) override
    {
        return inner_->getPropertyDataSize(o, a, qs, q, size);
    }
    hal::OSStatus getPropertyData(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t* size, void* data) override
    {
        return inner_->getPropertyData(o, a, qs, q, size, data);
    }
    hal::OSStatus setPropertyData(hal::ObjectID o, const hal::PropertyAddress& a, std::uint32_t qs,
        const void* q, std::uint32_t size, const void* data) override
    {
        return inner_->setPropertyData(o, a, qs, q, size, data);
    }
    hal::OSStatus addPropertyListener(hal::ObjectID o, const hal::PropertyAddress& a, dispatch::Queue q,
        hal::PropertyListenerBlock l) override
    {
        return inner_->addPropertyListener(o, a, std::move(q), std::move(l));
    }
    hal::OSStatus removePropertyListener(hal::ObjectID o, const hal::PropertyAddress& a, dispatch::Queue q,
        hal::PropertyListenerBlock l) override
    {
        return inner_->removePropertyListener(o, a, std::move(q), std::move(l));
    }
    hal::OSStatus createProcessTap(const hal::TapDescription& d, hal::ObjectID* tap) override
    {
        return inner_->createProcessTap(d, tap);
    }
    hal::OSStatus destroyProcessTap(hal::ObjectID tap) override { return inner_->destroyProcessTap(tap); }
    hal::OSStatus createAggregateDevice(const hal::Dictionary& d, hal::ObjectID* device) override
    {
        {
            std::lock_guard guard(mutex_);
            created_.push_back(d);
        }
        return inner_->createAggregateDevice(d, device);
    }
    hal::OSStatus destroyAggregateDevice(hal::ObjectID device) override
    {
        {
            std::lock_guard guard(mutex_);
            destroyed_.push_back(device);
        }
        return inner_->destroyAggregateDevice(device);
    }
    hal::OSStatus createIOProcIDWithBlock(
        hal::IOProcID* p, hal::ObjectID d, dispatch::Queue q, hal::IOBlock b) override
    {
        return inner_->createIOProcIDWithBlock(p, d, std::move(q), std::move(b));
    }
    hal::OSStatus destroyIOProcID(hal::ObjectID d, hal::IOProcID p) override
    {
        return inner_->destroyIOProcID(d, p);
    }
    hal::OSStatus deviceStart(hal::ObjectID d, hal::IOProcID p) override { return inner_->deviceStart(d, p); }
    hal::OSStatus deviceStop(hal::ObjectID d, hal::IOProcID p) override { return inner_->deviceStop(d, p); }

private:
    std::shared_ptr<hal::Server> inner_;
    mutable std::mutex mutex_;
    std::vector<hal::Dictionary> created_;
    std::vector<hal::ObjectID> destroyed_;
};
