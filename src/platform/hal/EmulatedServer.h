#pragma once

#include "platform/hal/CapturePermissionSetting.h"
#include "platform/hal/Generator.h"
#include "platform/hal/Server.h"
#include "platform/hal/ServerFault.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hal {

/// An emulated output or input device.
struct DeviceDescription {
    std::string uid;
    std::string name;
    std::uint32_t transport = kTransportBuiltIn;
    double nominalSampleRate = 48000;
    /// How far the device's real clock is from its nominal rate, in parts per million.
    double driftPPM = 0;
    std::uint32_t bufferFrames = 512;
    /// Devices with the same non-zero domain share one clock (their drift should then agree); 0 gives
    /// the device a clock of its own.
    std::uint32_t clockDomain = 0;
    /// Channel count of each stream.
    std::vector<std::uint32_t> inputStreams;
    std::vector<std::uint32_t> outputStreams;
    std::uint32_t latencyFrames = 0;
    std::uint32_t safetyOffsetFrames = 0;
    std::uint32_t streamLatencyFrames = 0;
    bool hidden = false;
    /// What the input streams deliver: channel n (counted across the streams) sounds it n + 1 times
    /// as fast, a sine at n + 1 times its frequency, so that no two channels sound alike.
    SignalDescription inputSignal = SilenceSignal {};
};

/// An emulated process (an application with audio).
struct ProcessDescription {
    std::int32_t pid = 0;
    std::string bundleID;
    std::string name;
    SignalDescription signal = SilenceSignal {};
    /// 0: the default output device, following it when it changes.
    ObjectID outputDevice = kUnknownObject;
    bool runningOutput = false;
    bool runningInput = false;
};

/// The in-process audio server: devices, processes, taps and aggregates with real signal flow. Every
/// running device runs I/O cycles of its own buffer size on its own clock; output devices keep a
/// monitor of what a listener hears. Time is either the wall clock (a driver thread, for the
/// application) or virtual (tests call `advance`, which also drives the dispatch timers).
/// World changes may come from any thread but an I/O block.
class EmulatedServer final : public Server, private CapturePermissionSetting {
public:
    enum class Clock { realTime, virtualTime };
    struct Options {
        Clock clock = Clock::virtualTime;
        /// The process object of this very process (so a system-mix tap can leave it out).
        std::string ownBundleID;
        std::string ownName = "this process";
        /// Seconds each output monitor keeps.
        double monitorSeconds = 10.0;
    };

    explicit EmulatedServer(Options options);
    ~EmulatedServer() override;

    /// Makes a virtual-time server with `options`, installs it as the server and its timeline as the
    /// dispatch clock.
    static std::shared_ptr<EmulatedServer> makeInstalled(Options options);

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
    /// The emulated server keeps the capture permission itself.
    CapturePermissionSetting* capturePermissionSetting() override { return this; }

    // The world.
    ObjectID addDevice(const DeviceDescription& desc);
    /// Unplugs: the device disappears; processes playing to it follow the default output.
    bool removeDevice(ObjectID device);
    bool setDefaultInputDevice(ObjectID device);
    bool setDefaultOutputDevice(ObjectID device);
    bool setDefaultSystemOutputDevice(ObjectID device);
    bool setDeviceHidden(ObjectID device, bool hidden);
    /// A device whose driver hangs: its clock goes on, but it stops asking its I/O procedures (and
    /// the aggregates it clocks) for cycles until it asks again.
    bool setDeviceAsksForCycles(ObjectID device, bool asks);
    bool setStreamLayout(
        ObjectID device, PropertyScope scope, const std::vector<std::uint32_t>& channelsPerStream);
    bool setInputSignal(ObjectID device, const SignalDescription& signal);
    ObjectID deviceForUID(const std::string& uid) const;

    /// Spawns a process object; an unreadable sound file is reported in `error` and plays silence.
    ObjectID spawnProcess(const ProcessDescription& desc, std::string* error = nullptr);
    bool quitProcess(ObjectID process);
    bool setProcessRunningOutput(ObjectID process, bool running);
    bool setProcessRunningInput(ObjectID process, bool running);
    bool setProcessOutputDevice(ObjectID process, ObjectID device);
    bool setProcessSignal(ObjectID process, const SignalDescription& signal, std::string* error = nullptr);
    /// For the next `cycles` cycles of a physical device, the aggregates in step with it that only
    /// read (taps) run after its own procedures, as readers a loaded graph runs late; false for no
    /// such device.
    bool runReadersLate(ObjectID device, std::uint32_t cycles);
    ObjectID ownProcess() const;

    /// The server stops answering, as a daemon that dies: its taps and aggregates (with their
    /// procedures) go, every device and every process but this one goes, the system object's
    /// 'livn' reads 0 and making taps, aggregates or procedures answers kNotRunningError. Answering
    /// again brings the same devices and processes back, with new ids, as a restarted daemon does.
    void setAnswering(bool answering);

    /// Denied capture permission makes tap creation answer `refusal`.
    void setCapturePermission(bool granted, OSStatus refusal = kCapturePermissionDeniedError);

    FaultID injectFault(const FaultRule& rule);
    void removeFault(FaultID fault);
    void clearFaults();

    /// Virtual time only: runs every cycle and timer due in the next `seconds`, waiting for the I/O
    /// blocks, in order. Call from one thread (the test's), never from an I/O block or a timer.
    void advance(double seconds);
    void advanceFrames(std::int64_t frames, double sampleRate = 48000.0);
    /// Seconds since the server started, on its clock.
    double now() const;

    /// The last `frames` frames a listener heard on an output device, interleaved; empty for no device.
    std::vector<float> monitor(ObjectID device, std::uint64_t frames) const;
    std::vector<float> monitorSeconds(ObjectID device, double seconds) const;
    std::uint32_t monitorChannels(ObjectID device) const;
    std::uint64_t monitorHeardFrames(ObjectID device) const;
    /// I/O cycles a device (or aggregate) has run.
    std::uint64_t cycleCount(ObjectID device) const;

    struct Impl;

private:
    // CapturePermissionSetting
    void allowCapture(bool allowed) override { setCapturePermission(allowed); }

    std::shared_ptr<Impl> m_impl;
};

} // namespace hal
