#pragma once

#include "platform/hal/Server.h"

#include <chrono>
#include <memory>
#include <string>

namespace hal {

/// The audio server over the desktop's PipeWire daemon: its sinks and sources are the devices, the
/// programs with audio streams the processes, and an I/O procedure is a stream of our own on a sink
/// or source, called on PipeWire's data thread. A tap is a private sink its streams are moved to, an
/// aggregate's procedure one stream per tap, source and sub-device (docs/platform-hal.md). Every
/// call may come from any thread but an I/O block.
class PipeWireServer final : public Server {
public:
    struct Options {
        /// This very process, as it shows itself to PipeWire and among the processes.
        std::string ownBundleID;
        std::string ownName = "this process";
        /// How long a daemon may take to answer before there is none.
        std::chrono::milliseconds connectTimeout { 500 };
    };

    /// Main thread. None, with the reason in `error`, when no daemon answers within the time-out.
    static std::shared_ptr<PipeWireServer> connect(Options options, std::string* error = nullptr);
    ~PipeWireServer() override;

    /// Any thread: whether the daemon is there (false from its loss until it is back).
    bool isConnected() const;
    /// Any thread, for tests: PipeWire's data thread does nothing else for `duration`, as a thread
    /// the system does not run would.
    void holdDataThread(std::chrono::microseconds duration);

    // Server
    bool hasProperty(ObjectID object, const PropertyAddress& address) override;
    OSStatus isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable) override;
    OSStatus getPropertyDataSize(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
        const void* qualifier, std::uint32_t* size) override;
    OSStatus getPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
        const void* qualifier, std::uint32_t* size, void* data) override;
    OSStatus setPropertyData(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
        const void* qualifier, std::uint32_t size, const void* data) override;
    OSStatus addPropertyListener(ObjectID object, const PropertyAddress& address, dispatch::Queue queue,
        PropertyListenerBlock listener) override;
    OSStatus removePropertyListener(ObjectID object, const PropertyAddress& address, dispatch::Queue queue,
        PropertyListenerBlock listener) override;
    OSStatus createProcessTap(const TapDescription& description, ObjectID* tap) override;
    OSStatus destroyProcessTap(ObjectID tap) override;
    OSStatus createAggregateDevice(const Dictionary& description, ObjectID* device) override;
    OSStatus destroyAggregateDevice(ObjectID device) override;
    OSStatus createIOProcIDWithBlock(
        IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block) override;
    OSStatus destroyIOProcID(ObjectID device, IOProcID procID) override;
    OSStatus deviceStart(ObjectID device, IOProcID procID) override;
    OSStatus deviceStop(ObjectID device, IOProcID procID) override;

    struct Impl;

private:
    explicit PipeWireServer(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

} // namespace hal
