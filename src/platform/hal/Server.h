#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/hal/AggregateDescription.h"
#include "platform/hal/AudioBufferList.h"
#include "platform/hal/PropertyAddress.h"
#include "platform/hal/Status.h"
#include "platform/hal/TapDescription.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace hal {

/// Called on the listener's queue with the addresses that changed.
using PropertyListener = std::function<void(std::uint32_t count, const PropertyAddress* addresses)>;
/// Listeners are registered and removed by identity: keep the pointer that was added.
using PropertyListenerBlock = std::shared_ptr<const PropertyListener>;

inline PropertyListenerBlock makeListenerBlock(PropertyListener listener)
{
    return std::make_shared<const PropertyListener>(std::move(listener));
}

/// One I/O cycle of a device, on the server's own I/O thread (not on the queue given with it): input
/// and output buffer lists (one buffer per stream, interleaved channels) and their timestamps. Output
/// buffers arrive zeroed.
using IOBlock = std::function<void(const AudioTimeStamp* now, const AudioBufferList* input,
    const AudioTimeStamp* inputTime, AudioBufferList* output, const AudioTimeStamp* outputTime)>;

class CapturePermissionSetting;

struct IOProcToken;
using IOProcID = IOProcToken*;

/// The audio server behind the call surface. The emulated server is one implementation; another (over
/// the desktop's own audio server) can stand in its place without any caller noticing. Every call may
/// come from any thread except an I/O block.
class Server {
public:
    virtual ~Server() = default;

    virtual bool hasProperty(ObjectID object, const PropertyAddress& address) = 0;
    virtual OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable) = 0;
    virtual OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address,
        std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size)
        = 0;
    virtual OSStatus getPropertyData(ObjectID object, const PropertyAddress& address,
        std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size, void* data)
        = 0;
    virtual OSStatus setPropertyData(ObjectID object, const PropertyAddress& address,
        std::uint32_t qualifierSize, const void* qualifier, std::uint32_t size, const void* data)
        = 0;
    virtual OSStatus addPropertyListener(ObjectID object, const PropertyAddress& address,
        dispatch::Queue queue, PropertyListenerBlock listener)
        = 0;
    virtual OSStatus removePropertyListener(ObjectID object, const PropertyAddress& address,
        dispatch::Queue queue, PropertyListenerBlock listener)
        = 0;

    virtual OSStatus createProcessTap(const TapDescription& description, ObjectID* tap) = 0;
    virtual OSStatus destroyProcessTap(ObjectID tap) = 0;
    virtual OSStatus createAggregateDevice(const Dictionary& description, ObjectID* device) = 0;
    virtual OSStatus destroyAggregateDevice(ObjectID device) = 0;

    virtual OSStatus createIOProcIDWithBlock(
        IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block)
        = 0;
    virtual OSStatus destroyIOProcID(ObjectID device, IOProcID procID) = 0;
    virtual OSStatus deviceStart(ObjectID device, IOProcID procID) = 0;
    virtual OSStatus deviceStop(ObjectID device, IOProcID procID) = 0;

    /// What only some servers offer is asked for, never cast to: each capability is answered by a
    /// server that has it and is none (the default) otherwise. The answer lives as long as the
    /// server.
    virtual CapturePermissionSetting* capturePermissionSetting() { return nullptr; }
};

/// Main thread, at start-up or in a test's set-up. Every call of the surface goes to this server;
/// nullptr uninstalls (calls then answer kNotRunningError).
void installServer(std::shared_ptr<Server> server);
/// Any thread.
std::shared_ptr<Server> installedServer();

} // namespace hal
