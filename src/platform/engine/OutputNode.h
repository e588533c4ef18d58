#pragma once

#include "platform/engine/AudioFormat.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/Node.h"

#include <memory>
#include <optional>

namespace engine {

// The engine's output: its one input is the main mixer; its I/O unit's current device (property
// 2000) is the device whose I/O cycle pulls the graph. Main thread only, but for render().
class OutputNode final : public Node, public IOUnit {
public:
    static std::shared_ptr<OutputNode> make();

    std::uint32_t numberOfInputs() const override { return 1; }
    std::uint32_t numberOfOutputs() const override { return 0; }
    void render(RenderStep&, std::uint32_t, double) override { }

    IOUnit& audioUnit() { return *this; }
    std::int32_t setProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element,
        const void* data, std::uint32_t size) override;
    std::int32_t getProperty(std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data,
        std::uint32_t& size) const override;

    // The device chosen through property 2000, else the system default output.
    std::optional<std::uint32_t> currentDevice() const;
    // Seconds from a sample leaving the graph to its being heard, as the device reports it;
    // 0 without a device.
    double presentationLatency() const;
    // The device's rate and output channels, in the standard format; 48 kHz stereo without one.
    AudioFormat deviceFormat() const;

    // Any thread: output cycles the server could not run since the I/O started.
    std::uint64_t lostCycles() const { return m_io.lostCycles(); }
    // Any thread: output cycles the server ran since the I/O started.
    std::uint64_t cyclesRun() const { return m_io.cyclesRun(); }

    // Called by the engine.
    void startIO(class Engine& engine);
    void stopIO();

private:
    OutputNode() = default;
    device::CurrentDevice m_device { device::CurrentDevice::Direction::output };
    device::IOProc m_io;
};

} // namespace engine
