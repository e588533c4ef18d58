/*
 * Free functions forward each audio call to one process-wide server, which is swapped and read
 * under a mutex. Every call takes its own shared reference to the server first, then makes the
 * call with the mutex already released, and hands back the server's answer unchanged. With no
 * server installed, the status calls give kNotRunningError and leave their output arguments
 * unwritten. A server therefore has to be installed before anything here can succeed.
 */
#include "platform/hal/Hal.h"

#include <mutex>

namespace hal {

namespace {
// Guards the pointer below, not the server: calls from several threads can be inside the server at
// once.
std::mutex g_mutex;
std::shared_ptr<Server> g_server;
} // namespace

// Replaces the server for later calls; a null pointer uninstalls it. Calls already under way
// finish on the server they started with. If nobody else holds the old server, it is destroyed in
// the assignment, while the lock is held, so its destructor must not call back into these
// functions.
void installServer(std::shared_ptr<Server> server)
{
    std::lock_guard lock(g_mutex);
    g_server = std::move(server);
}

// Returns a copy, not a reference, so the caller's server stays alive even if another thread
// installs a different one meanwhile.
std::shared_ptr<Server> installedServer()
{
    std::lock_guard lock(g_mutex);
    return g_server;
}

// Has no status to return, so a missing server looks the same as a missing property: false.
bool hasProperty(ObjectID object, const PropertyAddress& address)
{
    auto server = installedServer();
    return server && server->hasProperty(object, address);
}

OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable)
{
    auto server = installedServer();
    return server ? server->isPropertySettable(object, address, settable) : kNotRunningError;
}

OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t* size)
{
    auto server = installedServer();
    return server ? server->getPropertyDataSize(object, address, qualifierSize, qualifier, size)
                  : kNotRunningError;
}

OSStatus getPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t* size, void* data)
{
    auto server = installedServer();
    return server ? server->getPropertyData(object, address, qualifierSize, qualifier, size, data)
                  : kNotRunningError;
}

OSStatus setPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t size, const void* data)
{
    auto server = installedServer();
    return server ? server->setPropertyData(object, address, qualifierSize, qualifier, size, data)
                  : kNotRunningError;
}

OSStatus addPropertyListenerBlock(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    auto server = installedServer();
    return server ? server->addPropertyListener(object, address, std::move(queue), std::move(listener))
                  : kNotRunningError;
}

// Goes to the server installed now, which need not be the one the listener was added to. The same
// holds for tap, device and IOProc ids: they mean something only to the server that gave them out.
OSStatus removePropertyListenerBlock(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    auto server = installedServer();
    return server ? server->removePropertyListener(object, address, std::move(queue), std::move(listener))
                  : kNotRunningError;
}

OSStatus createProcessTap(const TapDescription& description, ObjectID* tap)
{
    auto server = installedServer();
    return server ? server->createProcessTap(description, tap) : kNotRunningError;
}

OSStatus destroyProcessTap(ObjectID tap)
{
    auto server = installedServer();
    return server ? server->destroyProcessTap(tap) : kNotRunningError;
}

OSStatus createAggregateDevice(const Dictionary& description, ObjectID* device)
{
    auto server = installedServer();
    return server ? server->createAggregateDevice(description, device) : kNotRunningError;
}

OSStatus destroyAggregateDevice(ObjectID device)
{
    auto server = installedServer();
    return server ? server->destroyAggregateDevice(device) : kNotRunningError;
}

OSStatus createIOProcIDWithBlock(IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block)
{
    auto server = installedServer();
    // The queue and block are moved only on this branch; without a server they are simply dropped
    // when the call returns.
    return server ? server->createIOProcIDWithBlock(procID, device, std::move(queue), std::move(block))
                  : kNotRunningError;
}

OSStatus destroyIOProcID(ObjectID device, IOProcID procID)
{
    auto server = installedServer();
    return server ? server->destroyIOProcID(device, procID) : kNotRunningError;
}

OSStatus deviceStart(ObjectID device, IOProcID procID)
{
    auto server = installedServer();
    return server ? server->deviceStart(device, procID) : kNotRunningError;
}

OSStatus deviceStop(ObjectID device, IOProcID procID)
{
    auto server = installedServer();
    return server ? server->deviceStop(device, procID) : kNotRunningError;
}

} // namespace hal
