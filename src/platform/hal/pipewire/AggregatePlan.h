#pragma once

#include "platform/hal/pipewire/HalObjects.h"
#include "platform/hal/pipewire/PipeWireStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hal::pipewire {

/// How the streams of an aggregate's I/O are named and made.
struct StreamNaming {
    std::string nodeName;
    /// The node group of the streams that run on one driver.
    std::string group;
    /// Of the streams to devices (see StreamRequest).
    bool removedWithTarget = true;
    std::uint32_t latencyFrames = 0;
};

/// What an aggregate's I/O is made of, planned once from the aggregate before anything is
/// allocated or connected: the part the I/O plays in the cycle join, and one stream per input and
/// per sub-device (and a pacer), each with the one thing it does every cycle.
struct AggregatePlan {
    /// An aggregate that only reads (taps) is a reader of the cycle join; one that only plays,
    /// to its clock device among others, a player; any other runs on its own leading stream.
    enum class Role { own, reader, player };

    enum class LegRole {
        /// An input whose cycle runs the block, reading its buffer in place.
        leadsReading,
        /// A sub-device whose cycle runs the block, playing its buffer in place.
        leadsPlaying,
        /// The same, its buffer kept by the graph's position, as the in-step sub-devices play it.
        leadsPlayingInStep,
        /// An input handed to the leader's cycle through a ring.
        input,
        /// A sub-device triggered after the block ran, playing the block of its own cycle.
        inStep,
        /// A sub-device on a driver of its own, fed through a ring.
        ringed,
        /// Silence into the clock device at the cycle's start, where a player's cycle starts while
        /// no reader plays it.
        pacer,
    };

    struct Leg {
        LegRole role = LegRole::input;
        /// Its buffer in the aggregate's input or output list.
        std::uint32_t buffer = 0;
        std::uint32_t channels = 2;
        /// The node of the sink it plays to (0: none known).
        std::uint32_t sink = 0;
        /// Its stream, its group and trigger flag included.
        StreamRequest request;

        bool triggered() const { return request.triggered; }
    };

    Role role = Role::own;
    std::vector<Leg> legs;
    std::vector<std::uint32_t> inputChannels;
    std::vector<std::uint32_t> outputChannels;
    /// The node of the clock device's sink (0: none known).
    std::uint32_t clockSink = 0;
    /// What a ring holds before it is first read.
    std::uint32_t primeFrames = 0;
    std::uint32_t ringFrames = 0;
};

/// The plan of `aggregate`'s I/O at a graph cycle of `quantum` frames; `joinable` whether a cycle
/// join is there to take part in. No legs when the aggregate has no stream. Pure.
AggregatePlan planAggregate(
    const AggregateObject& aggregate, const StreamNaming& naming, std::uint32_t quantum, bool joinable);

} // namespace hal::pipewire
