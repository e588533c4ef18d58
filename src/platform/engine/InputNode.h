#pragma once

#include "platform/engine/AudioFormat.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/Node.h"
#include "platform/engine/PCMBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

// The engine's input: its I/O unit's current device (property 2000) is an input device, and a
// tap on bus 0 delivers that device's audio in blocks of the tap's size, in the device's own
// format (rate and channels), on a thread of the node's own. It does not feed the graph.
// Main thread only, but for the tap block.
class InputNode final : public Node, public IOUnit {
public:
    // Called on the input tap thread with each block (standard format, frameLength = the
    // tap's buffer size) and the sample time of its first frame.
    using TapBlock = std::function<void(const PCMBuffer& buffer, double sampleTime)>;

    static std::shared_ptr<InputNode> make();
    ~InputNode() override;

    std::uint32_t numberOfInputs() const override { return 0; }
    void render(RenderStep& step, std::uint32_t frames, double sampleTime) override;

    IOUnit& audioUnit() { return *this; }
    std::int32_t setProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element,
        const void* data, std::uint32_t size) override;
    std::int32_t getProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data,
        std::uint32_t& size) const override;

    // The device chosen through property 2000, else the system default input.
    std::optional<std::uint32_t> currentDevice() const;
    // The device's rate and input channels in the standard format; none when it has no input.
    std::optional<AudioFormat> inputFormat(std::uint32_t bus) const;

    // Throws EngineError for a bus other than 0, a tap already installed, a size of 0, or a
    // format whose rate or channels differ from the input format. A tap installed while the
    // engine runs starts delivering at the next engine start.
    void installTap(
        std::uint32_t bus, std::uint32_t bufferSize, std::optional<AudioFormat> format, TapBlock block);
    void removeTap(std::uint32_t bus);
    bool hasTap() const { return m_tap != nullptr; }
    // Device cycles dropped because the tap thread had fallen a whole ring behind. Main thread.
    std::uint64_t droppedCycles() const;
    // Frames the device delivered that the tap thread has not handed over yet. Main thread.
    std::uint64_t pendingFrames() const;

    // Called by the engine: opens the device when a tap is installed.
    void startIO();
    void stopIO();

private:
    struct Tap;
    InputNode() = default;

    device::CurrentDevice m_device { device::CurrentDevice::Direction::input };
    std::unique_ptr<Tap> m_tap;
    device::IOProc m_io;
    std::thread m_thread;
};

} // namespace engine
