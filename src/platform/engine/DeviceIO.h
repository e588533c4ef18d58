#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/engine/AudioBufferList.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
// A cycle without a host time (offline rendering, a server that gives none).
inline constexpr std::uint64_t kNoHostTime = ~std::uint64_t(0);
} // namespace engine

namespace engine::device {

// What the engine reads of an audio device from the server.
struct DeviceInfo {
    double sampleRate = 0.0;
    std::uint32_t inputChannels = 0;
    std::uint32_t outputChannels = 0;
    std::uint32_t bufferFrames = 0;
    // Frames from a sample's render to its being heard (device latency, safety offset, stream
    // latency), or captured to its delivery for input.
    std::uint32_t outputLatencyFrames = 0;
    std::uint32_t inputLatencyFrames = 0;
    // Devices with the same non-zero domain run on one clock (0: not known).
    std::uint32_t clockDomain = 0;
};

std::optional<DeviceInfo> info(std::uint32_t deviceID);
std::optional<std::uint32_t> defaultOutputDevice();
std::optional<std::uint32_t> defaultInputDevice();
// Whether the id names a device the server knows.
bool exists(std::uint32_t deviceID);

// One I/O procedure on a device, started and stopped as a whole. The callback runs on the
// device's I/O thread for every cycle. Main thread only (the callback excepted).
class IOProc {
public:
    // `hostTime`: the server's host time of the cycle (nanoseconds on its clock).
    using Callback = std::function<void(
        const AudioBufferList* input, AudioBufferList* output, std::uint32_t frames, std::uint64_t hostTime)>;

    IOProc() = default;
    ~IOProc() { stop(); }
    IOProc(const IOProc&) = delete;
    IOProc& operator=(const IOProc&) = delete;

    // Registers the procedure and starts the device; returns the server's status (0 = running).
    std::int32_t start(std::uint32_t deviceID, Callback callback);
    // Stops the device and removes the procedure; after it returns the callback no longer runs.
    void stop();
    bool isRunning() const { return m_running; }
    // Any thread: cycles the server could not run since the start, told by the device's sample time
    // jumping ahead of the last cycle's end.
    std::uint64_t lostCycles() const { return m_lost->load(std::memory_order_relaxed); }
    // Any thread: cycles the server ran the procedure for since the start.
    std::uint64_t cyclesRun() const { return m_run->load(std::memory_order_relaxed); }

private:
    std::uint32_t m_device = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> m_lost = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<std::atomic<std::uint64_t>> m_run = std::make_shared<std::atomic<std::uint64_t>>(0);
    void* m_procID = nullptr;
    bool m_running = false;
    Callback m_callback;
    dispatch::Queue m_queue;
};

// The current-device property (2000) of an I/O unit, as the input and output nodes both answer
// it: a device chosen by id, else the system default of the unit's direction. Main thread only.
class CurrentDevice {
public:
    enum class Direction { input, output };

    explicit CurrentDevice(Direction direction)
        : m_direction(direction)
    {
    }

    // `running`: the unit's device is started, so the choice cannot change now.
    std::int32_t set(std::uint32_t property, std::uint32_t scope, std::uint32_t element, const void* data,
        std::uint32_t size, bool running);
    std::int32_t get(std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data,
        std::uint32_t& size) const;
    std::optional<std::uint32_t> current() const;

private:
    Direction m_direction;
    std::optional<std::uint32_t> m_chosen;
};

} // namespace engine::device
