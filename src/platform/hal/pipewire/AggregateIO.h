#pragma once

#include "platform/hal/Server.h"
#include "platform/hal/pipewire/FrameRing.h"
#include "platform/hal/pipewire/HalObjects.h"
#include "platform/hal/pipewire/PipeWireStream.h"
#include "platform/hal/pipewire/PositionRing.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hal::pipewire {

/// One started I/O procedure on an aggregate: a stream per tap or source it reads and per
/// sub-device it plays to, and one block call per cycle of its leading stream (the clock device's,
/// else the first input's) with one buffer per aggregate stream, in order. The other streams hand
/// their audio over through rings. Streams of the clock device and of sub-devices with drift on
/// share one node group, so PipeWire runs them in one graph and rate-matches the devices that
/// follow its driver; a sub-device with drift off keeps its own driver and is fed without it.
/// With more than one sub-device, the other grouped sub-devices' streams run only when the leading
/// stream's cycle triggers them, right after it, so each plays the block of its own cycle, found by
/// the graph's clock position. The graph's driver plays what it is given a cycle later than any
/// other sink: while one of the sub-devices drives, the others play a cycle behind, so that all are
/// heard at once; `alignment` tells how much later than its own streams the clock device is then
/// heard (a cycle, when another sub-device drives).
/// Made and destroyed with the PipeWire loop locked; the block runs on the data thread.
class AggregateIO {
public:
    struct Naming {
        std::string nodeName;
        std::string group;
    };

    static std::unique_ptr<AggregateIO> start(pw_core* core, pw_loop* dataLoop,
        const AggregateObject& aggregate, std::shared_ptr<const IOBlock> block, const Naming& naming,
        std::uint32_t quantum, std::shared_ptr<std::atomic<std::uint32_t>> alignment, std::string* error);
    ~AggregateIO();
    AggregateIO(const AggregateIO&) = delete;
    AggregateIO& operator=(const AggregateIO&) = delete;

    /// Any thread: one of its streams failed or lost its node.
    bool failed() const;

    static constexpr std::uint32_t kMaxBlockFrames = 4096;

private:
    struct Leg;
    AggregateIO() = default;
    // Data thread, from the leading stream.
    void cycle(Leg& leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread, from a sub-device's stream that plays in step with the others.
    void playInStep(Leg& leg, float* samples, std::uint32_t frames, const StreamClock& clock) const noexcept;

    std::shared_ptr<const IOBlock> m_block;
    std::vector<std::unique_ptr<Leg>> m_legs;
    std::uint32_t m_inputCount = 0;
    std::uint32_t m_outputCount = 0;
    std::uint32_t m_prime = 0;
    /// Data thread: whether the graph's driver is one of the sub-devices in step, this cycle.
    bool m_driverPlays = false;
    std::shared_ptr<std::atomic<std::uint32_t>> m_alignment;
    BufferListStorage m_inputs;
    BufferListStorage m_outputs;
    double m_sampleTime = 0;
};

} // namespace hal::pipewire
