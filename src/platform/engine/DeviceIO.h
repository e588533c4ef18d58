#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/engine/AudioBufferList.h"

#include <cstdint>
#include <functional>
#include <optional>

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
    using Callback
        = std::function<void(const AudioBufferList* input, AudioBufferList* output, std::uint32_t frames)>;

    IOProc() = default;
    ~IOProc() { stop(); }
    IOProc(const IOProc&) = delete;
    IOProc& operator=(const IOProc&) = delete;

    // Registers the procedure and starts the device; returns the server's status (0 = running).
    std::int32_t start(std::uint32_t deviceID, Callback callback);
    // Stops the device and removes the procedure; after it returns the callback no longer runs.
    void stop();
    bool isRunning() const { return running_; }

private:
    std::uint32_t device_ = 0;
    void* procID_ = nullptr;
    bool running_ = false;
    Callback callback_;
    dispatch::Queue queue_;
};

} // namespace engine::device
