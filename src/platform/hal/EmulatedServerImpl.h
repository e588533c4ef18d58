#pragma once

// Internal to the emulated server: its object model and the pieces its files share.

#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/AggregateOutput.h"
#include "platform/hal/DeviceMonitor.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/hal/ObjectModel.h"
#include "platform/hal/PropertyData.h"
#include "platform/hal/PropertyListeners.h"
#include "platform/hal/String.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace hal {

struct StreamInfo {
    ObjectID id = 0;
    std::uint32_t channels = 0;
    std::uint32_t latencyFrames = 0;
    // Aggregate input streams: the sub-device whose input this is, or the tap (by UUID) it carries.
    ObjectID sourceDevice = 0;
    std::string tapUUID;
};

struct IOProc {
    IOProcID id = nullptr;
    std::shared_ptr<const IOBlock> block;
    bool started = false;
    // Replaced (never resized) when the layout changes, so a cycle in flight keeps its own.
    std::shared_ptr<BufferListStorage> input;
    std::shared_ptr<BufferListStorage> output;
};

struct SubDevice {
    ObjectID device = 0;
    std::string uid;
    bool driftCompensated = false;
    std::uint32_t firstChannel = 0;
    std::uint32_t channelCount = 0;
    std::unique_ptr<SubDeviceReader> reader;
};

struct Device {
    ObjectID id = 0;
    bool isAggregate = false;
    DeviceDescription desc;
    std::vector<StreamInfo> inputs;
    std::vector<StreamInfo> outputs;
    std::shared_ptr<const Generator> inputGenerator;
    std::vector<std::shared_ptr<IOProc>> procs;
    int heldRunning = 0;

    // Clock: cycle k starts at clockStart + k buffers of the real rate; a physical device's
    // clockStart is when it was added, an aggregate's when it last started. A physical device
    // runs its cycles only while something needs them (see Impl::needsCycles): the first cycle
    // due after it is no longer needed does not run and stops the clock; the cycles it then
    // skips are heard as silence, written to the monitor when it is next read or restarted.
    bool ticking = false;
    dispatch::Duration clockStart { 0 };
    // When cycle `index` starts.
    dispatch::Duration cycleTime(std::uint64_t index) const
    {
        const double offset = double(index) * double(desc.bufferFrames) * 1e9 / realRate();
        return clockStart + dispatch::Duration(std::llround(offset));
    }
    std::uint64_t cycleIndex = 0;
    std::uint64_t sampleTime = 0;
    std::uint64_t cyclesRun = 0;
    // Its clock goes on, but no procedure on it (nor an aggregate it clocks) is run.
    bool stalled = false;
    dispatch::VirtualTimeline::EventId event = 0;
    // Cycles to come whose reading aggregates run after the device's own procedures.
    std::uint32_t readersLate = 0;
    // As a clock device: the aggregates in step with it (Impl::inStepAggregates), as they stood
    // at Impl::clockVersion `inStepVersion`.
    std::vector<ObjectID> inStepList;
    std::uint64_t inStepVersion = 0;

    std::unique_ptr<DeviceMonitor> monitor;
    std::vector<float> mix;
    std::vector<float> scratch;

    // Aggregates.
    bool isPrivate = false;
    bool stacked = false;
    ObjectID clockDevice = 0;
    // Runs within its clock device's cycles (same rate and buffer size), before the device's own
    // procedures, as a driver runs an aggregate's I/O within its clock device's: the clock device
    // plays what a cycle made in that very cycle. Otherwise the aggregate keeps a grid of its own.
    bool inStep = false;
    std::vector<SubDevice> subs;
    std::vector<std::string> tapUUIDs;
    std::unique_ptr<AggregateOutputRing> ring;

    double realRate() const { return desc.nominalSampleRate * (1.0 + desc.driftPPM * 1e-6); }
    std::uint32_t inputChannels() const;
    std::uint32_t outputChannels() const;
    bool hasStartedProcs() const;
    std::vector<std::shared_ptr<IOProc>>::iterator findProc(IOProcID procID);
    // Starts or stops one procedure, or (with none) holds the device running.
    OSStatus setStarted(IOProcID procID, bool started);
};

struct Process {
    ObjectID id = 0;
    ProcessDescription desc;
    std::shared_ptr<const Generator> generator;
    // Frames of the fade to silence a mute plays at the process's output (0: heard in full).
    std::uint32_t mutedFrames = 0;
};

struct Tap {
    ObjectID id = 0;
    TapDescription description;
    bool covers(ObjectID process) const;
};

struct EmulatedServer::Impl : std::enable_shared_from_this<EmulatedServer::Impl> {
    explicit Impl(Options options);

    // Holds the lock for a call that changes the world; on the way out, with the lock still
    // held, physical devices start or stop cycling to match the new world.
    class WorldChange {
    public:
        explicit WorldChange(Impl& impl)
            : m_impl(impl)
            , m_lock(impl.mutex)
        {
        }
        ~WorldChange() { m_impl.refreshClocks(); }
        WorldChange(const WorldChange&) = delete;
        WorldChange& operator=(const WorldChange&) = delete;

    private:
        Impl& m_impl;
        std::lock_guard<std::mutex> m_lock;
    };

    Options options;
    mutable std::mutex mutex;
    std::shared_ptr<dispatch::VirtualTimeline> timeline = std::make_shared<dispatch::VirtualTimeline>();

    // The real-time driver: a thread that wakes at most every kGrain, at the first cycle due after
    // it, and runs every cycle due by then in virtual-time order. Each cycle still sees its own
    // time, so rates, clocks and what a block hears are those of cycles run one by one; only the
    // wake-ups (which cost this machine more than the cycles) are shared.
    static constexpr dispatch::Duration kGrain = std::chrono::milliseconds(100);
    std::thread driver;
    std::chrono::steady_clock::time_point driverStart;
    std::mutex driverMutex;
    std::condition_variable driverWake;
    bool driverReplan = false; // under driverMutex
    std::atomic<bool> stopping { false };
    void runDriver();
    // Driver thread: the virtual time to wake at after a pass at `now`; none when nothing cycles.
    std::optional<dispatch::Duration> nextWake(dispatch::Duration now) const;

    ObjectID nextID = 2;
    std::map<ObjectID, std::shared_ptr<Device>> devices;
    std::vector<ObjectID> deviceOrder;
    std::map<ObjectID, std::pair<ObjectID, bool>> streams; // stream → (device, is input)
    std::map<ObjectID, Process> processes;
    std::vector<ObjectID> processOrder;
    std::map<ObjectID, Tap> taps;
    ObjectID defaultInput = 0;
    ObjectID defaultOutput = 0;
    ObjectID defaultSystemOutput = 0;
    ObjectID own = 0;
    bool captureGranted = true;
    OSStatus captureRefusal = kCapturePermissionDeniedError;
    // While false the server does not answer: its devices and processes are put away here, to come
    // back (with new ids) when it answers again.
    bool answering = true;
    std::vector<DeviceDescription> awayDevices;
    std::vector<Process> awayProcesses;
    std::map<FaultID, FaultRule> faults;
    FaultID nextFault = 1;
    PropertyListeners listeners;
    std::uintptr_t nextProcToken = 1;

    // All below: called with `mutex` held.
    // The clock world changes are stamped with: the timeline, or in real time the wall clock
    // (the driver may be asleep with the timeline behind it).
    dispatch::Duration clockNow() const;
    // Whether a physical device must cycle: it has a started I/O procedure (or is held running),
    // a process plays to it, or a running aggregate sends it its output.
    bool needsCycles(const Device& device) const;
    // Starts the clocks of physical devices a change of the world needs (one no longer needed
    // stops at its next cycle); wakes the driver.
    void refreshClocks();
    // Counts the cycles a physical device skipped up to now as played, in silence, into its monitor.
    void settleMonitor(Device& device) const;
    void wakeDriver();
    std::optional<FaultRule> fault(Call call, ObjectID object, const PropertyAddress* address);
    void notify(ObjectID object, PropertyAddress address);
    Device* device(ObjectID id) const;
    Device* physicalDevice(ObjectID id) const;
    ObjectID newID() { return nextID++; }
    std::vector<StreamInfo> makeStreams(
        ObjectID device, const std::vector<std::uint32_t>& channels, bool input, std::uint32_t latency);
    void dropStreams(Device& device);
    void rebuildBuffers(Device& device);
    void refreshOwnProcessFlags();
    ObjectID resolveOutput(const Process& process) const;
    ObjectID firstDevice(bool input) const;
    void forgetDevice(ObjectID id);
    ObjectID addDevice(const DeviceDescription& desc);
    // Unplugs a physical device: it goes, processes playing to it follow the default output.
    void unplug(ObjectID id);
    void stopAnswering();
    void answerAgain();

    // What the properties of an object answer (PropertyAnswers), filled from this world.
    std::optional<model::Object> object(ObjectID id) const;
    model::System systemObject() const;
    model::Device deviceObject(const Device& device) const;
    std::optional<model::Stream> streamObject(ObjectID stream) const;
    OSStatus describe(ObjectID object, const PropertyAddress& address, std::uint32_t qualifierSize,
        const void* qualifier, PropertyData* data) const;

    // Signal flow.
    void startClock(Device& device);
    void stopClock(Device& device);
    // After a start or stop: when the device's running state flipped, runs or halts an
    // aggregate's clock and tells listeners.
    void runningChanged(ObjectID deviceID, Device& device, bool wasRunning);
    // The frame of every call that changes a device's procedures: the fault, the lookup, then
    // `change` (which answers the call's status) and, when it succeeded, the running-state change.
    OSStatus changeProcs(Call call, ObjectID deviceID, const std::function<OSStatus(Device&)>& change);
    void scheduleCycle(Device& device);
    /// Runs on the timeline's advancing thread, without the lock held: first the cycle of every
    /// aggregate that runs in step with the device, then the device's own.
    void runCycle(ObjectID id);
    // Held by the advancing thread through a cycle (taken before `mutex`, never while a caller
    // holds it), which runs the I/O blocks on that thread: a procedure stopped or destroyed
    // returns only once a cycle that may still run it is over, so its owner may go.
    std::mutex cycleMutex;
    std::atomic<std::thread::id> cycleThread;
    // Any thread but the advancing one in a block (where waiting would never end), `mutex` not held.
    void waitForCycle();
    /// One cycle of a device or aggregate; false when it did not run.
    bool runOwnCycle(ObjectID id);
    struct CycleTimes {
        AudioTimeStamp now;
        AudioTimeStamp input;
        AudioTimeStamp output;
    };
    // Lock held, for runOwnCycle: the device whose cycle is due (none when it does not cycle; a
    // physical device no longer needed stops its clock); the cycle's mix and blocks made ready in
    // `cycleJobs`, and its times; what the blocks played added and handed on.
    std::shared_ptr<Device> dueDevice(ObjectID id);
    CycleTimes beginCycle(Device& device);
    void endCycle(Device& device, std::uint32_t frames);
    /// The aggregates that run in step with a device, those that only read (taps) first. Lock held.
    /// Worked out again only after a clock started or stopped or the world changed.
    const std::vector<ObjectID>& inStepAggregates(Device& clock);
    // Moves on whenever what runs in step with what may have changed. Lock held.
    std::uint64_t clockVersion = 1;
    struct CycleJob {
        std::shared_ptr<IOProc> proc;
        std::shared_ptr<BufferListStorage> input;
        std::shared_ptr<BufferListStorage> output;
    };
    // The advancing thread's, under `cycleMutex`: kept across cycles, so that a cycle in a settled
    // world allocates nothing. Emptied at the end of each, so no procedure outlives its destruction.
    std::vector<ObjectID> cycleInStep;
    std::vector<ObjectID> cycleLate; // in-step readers run late this cycle
    std::vector<CycleJob> cycleJobs;
    void mixProcesses(Device& device, double start, std::uint32_t frames);
    void mixAggregates(Device& device, dispatch::Duration now, std::uint32_t frames);
    void fillInputs(const Device& device, BufferListStorage& input, double start, std::uint32_t frames);
    // What the tap `uuid` hears in a cycle, as stereo frames into `stereo`.
    void mixTap(const std::string& uuid, double start, double step, std::uint32_t frames,
        std::vector<float>& stereo) const;
    bool isSilenced(ObjectID process) const;
    bool isTapRead(const std::string& uuid) const;
    void startAggregateRing(Device& aggregate);
};

} // namespace hal
