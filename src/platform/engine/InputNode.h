#pragma once

#include "platform/engine/AudioFormat.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/Node.h"
#include "platform/engine/PCMBuffer.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The engine's input: its I/O unit's current device (property 2000) is an input device, and a
// tap on bus 0 hands each of that device's cycles on, in the device's own format (rate and
// channels), on the device's I/O thread within the cycle, so that a reader on the same clock can
// play it in the cycle it was captured in. It does not feed the graph.
// Main thread only, but for the tap block.
class InputNode final : public Node, public IOUnit {
public:
    // Called on the device's I/O thread with each cycle, in parts of at most the tap's buffer size
    // (standard format), with the sample time of the part's first frame and its host time on the
    // server's clock (kNoHostTime when the server gives none). Allocates, locks and waits never.
    using TapBlock = std::function<void(const PCMBuffer& buffer, double sampleTime, std::uint64_t hostTime)>;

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
    // engine runs starts delivering at the next engine start. `bufferSize`: the largest part.
    void installTap(
        std::uint32_t bus, std::uint32_t bufferSize, std::optional<AudioFormat> format, TapBlock block);
    void removeTap(std::uint32_t bus);
    bool hasTap() const { return m_tap != nullptr; }

    // Called by the engine: opens the device when a tap is installed.
    void startIO();
    void stopIO();

private:
    struct Tap;
    InputNode() = default;

    device::CurrentDevice m_device { device::CurrentDevice::Direction::input };
    std::unique_ptr<Tap> m_tap;
    device::IOProc m_io;
};

} // namespace engine
