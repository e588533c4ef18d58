#pragma once

#include "platform/hal/Server.h"
#include "platform/hal/pipewire/AggregatePlan.h"
#include "platform/hal/pipewire/CycleJoin.h"
#include "platform/hal/pipewire/FrameRing.h"
#include "platform/hal/pipewire/Graph.h"
#include "platform/hal/pipewire/PipeWireStream.h"
#include "platform/hal/pipewire/PositionRing.h"

#include <atomic>
#include <memory>
#include <vector>

namespace hal::pipewire {

/// One started I/O procedure on an aggregate (or an output device alone), made from its plan: a
/// stream per tap or source it reads and per sub-device it plays to, and one block call per cycle
/// with one buffer per aggregate stream, in order. Streams of the clock device and of sub-devices
/// with drift on share one node group, so PipeWire runs them in one graph and rate-matches the
/// devices that follow its driver; a sub-device with drift off keeps its own driver and is fed
/// through a ring without it.
/// A reader (it only reads taps) has its first input lead: the block runs in its cycle, the other
/// inputs hand their audio over through rings, and it tells the cycle join it ran.
/// A player (it only plays, its clock device among its outputs) plays each cycle after the readers
/// of the join (see PlayerTurn): the block runs then, and its grouped sub-devices' streams run only
/// when that triggers them, right after; each plays the block of its own cycle, found by the
/// graph's clock position. A stream of silence into the clock device paces it at the cycle's start
/// while no reader does. Otherwise the clock device's stream leads and triggers the others.
/// The graph's driver plays what it is given a cycle later than any other sink: while one of the
/// sub-devices drives, the others play a cycle behind, so that all are heard at once;
/// `alignment` tells how much later than its own streams the clock device is then heard (a cycle,
/// when another sub-device drives).
/// Made and destroyed with the PipeWire loop locked; the block runs on the data thread.
class AggregateIO final : CycleJoin::Player {
public:
    /// None when the plan has no stream or PipeWire refuses one. `join` takes part when the plan
    /// is a reader's or a player's.
    static std::unique_ptr<AggregateIO> start(pw_core* core, pw_loop* dataLoop, const AggregatePlan& plan,
        std::shared_ptr<const IOBlock> block, std::shared_ptr<std::atomic<std::uint32_t>> alignment,
        std::shared_ptr<CycleJoin> join);
    ~AggregateIO() override;
    AggregateIO(const AggregateIO&) = delete;
    AggregateIO& operator=(const AggregateIO&) = delete;

    /// Control side, the loop locked: notes which of its outputs heard with the others the graph
    /// links to their sinks. One left without links plays its cycles to no one.
    void followLinks(const Graph& graph);

    static constexpr std::uint32_t kMaxBlockFrames = 4096;

private:
    struct Leg;
    using LegRole = AggregatePlan::LegRole;
    AggregateIO() = default;
    // Data thread, from the leading stream.
    void cycle(Leg& leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread: runs the block for the cycle and hands its output to the sub-devices' streams;
    // the leader's (when it plays) into `samples`.
    void render(Leg* leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread: the sample time of the cycle about to run, past any cycle of the graph not run.
    void followGraph(std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread: whether the graph's driver is a sub-device in step this cycle, and so how much
    // later than the streams of `sink` (the one that plays the cycle) the clock device is heard.
    void noteDriver(std::uint32_t sink, std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread: runs the streams this cycle triggers.
    void triggerFollowers() noexcept;
    // Data thread: a player's cycle, its streams triggered.
    void play(std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread, from the pacing stream at the cycle's start.
    void pace(std::uint32_t frames, const StreamClock& clock) noexcept;
    void readersRan(std::uint32_t frames, const StreamClock& clock) noexcept override;
    void readersChanged() noexcept override;
    // Data thread, from a sub-device's stream that plays in step with the others.
    void playInStep(Leg& leg, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept;
    // Data thread: cycles its outputs played too late to be heard, or found unrendered, since the
    // last call; every cycle while the stream of one of them failed (its node destroyed, its
    // connection refused).
    std::uint32_t unheardCycles() noexcept;
    // Data thread, before a block: notes the outputs heard with the others that did not play the
    // last cycle.
    void noteIdleOutputs(std::uint32_t frames) noexcept;

    std::shared_ptr<const IOBlock> m_block;
    std::vector<std::unique_ptr<Leg>> m_legs;
    std::uint32_t m_prime = 0;
    /// Data thread: whether the graph's driver is one of the sub-devices in step, this cycle.
    bool m_driverPlays = false;
    std::shared_ptr<std::atomic<std::uint32_t>> m_alignment;
    std::shared_ptr<CycleJoin> m_join;
    AggregatePlan::Role m_role = AggregatePlan::Role::own;
    bool m_joined = false; // control side: registered with the join
    std::uint32_t m_readerSlot = CycleJoin::kNoReader;
    /// The node of the clock device's sink (0: none known).
    std::uint32_t m_clockSink = 0;
    double m_rate = 48000;
    /// Data thread: the playback delay the pacing stream last saw.
    std::uint64_t m_outputDelay = 0;
    PlayerTurn m_turn;
    BufferListStorage m_inputs;
    BufferListStorage m_outputs;
    double m_sampleTime = 0;
    /// Data thread: where the last cycle run ended on the clock of `m_lastDriver`.
    std::uint32_t m_lastDriver = 0;
    std::uint64_t m_nextPosition = 0;
    /// Data thread: cycles an in-step output found unrendered, or did not play, since the last block.
    std::uint32_t m_missedReads = 0;
    /// Data thread: frames of blocks rendered; an output that has not played once this many have
    /// is taken for one that plays nothing.
    std::uint64_t m_framesRendered = 0;
    static constexpr std::uint64_t kStartFrames = 48000;
};

} // namespace hal::pipewire
