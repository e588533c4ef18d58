#include "platform/hal/pipewire/AggregateIO.h"

#include "platform/hal/pipewire/BlockTimes.h"

#include <algorithm>
#include <cstring>

namespace hal::pipewire {

struct AggregateIO::Leg final : StreamProcessor {
    AggregateIO* owner = nullptr;
    LegRole role = LegRole::input;
    /// Its buffer in the aggregate's input or output list.
    std::uint32_t buffer = 0;
    std::uint32_t channels = 2;
    /// The node of the sink it plays to (0: none known).
    std::uint32_t sink = 0;
    bool triggered = false;
    std::unique_ptr<FrameRing> ring; // an input, or a sub-device on its own driver
    std::unique_ptr<PositionRing> byPosition; // a sub-device heard with the others
    std::unique_ptr<PipeWireStream> stream;
    // Data thread: the stream's late cycles already counted, and whether it played a whole cycle of
    // the block yet (before that, a cycle it finds missing is the start, not a loss).
    std::uint64_t lateCounted = 0;
    bool played = false;
    // Data thread, a sub-device heard with the others: whether its stream played since the last
    // block, and whether it was ever heard (played while linked).
    bool ranSinceBlock = false;
    bool heardOnce = false;
    // Set on the control side from the graph: its stream is linked to its sink.
    std::atomic<bool> linked { false };

    bool reads() const { return role == LegRole::leadsReading || role == LegRole::input; }
    bool plays() const { return !reads() && role != LegRole::pacer; }

    void process(float* samples, std::uint32_t frames, std::uint32_t streamChannels,
        const StreamClock& clock) noexcept override
    {
        // The pacer's own buffer stays silent, whatever its channels.
        if (role == LegRole::pacer) {
            owner->pace(frames, clock);
            return;
        }
        if (streamChannels != channels)
            return;
        switch (role) {
        case LegRole::leadsReading:
        case LegRole::leadsPlaying:
        case LegRole::leadsPlayingInStep:
            owner->cycle(*this, samples, frames, clock);
            break;
        case LegRole::input:
            ring->write(samples, frames);
            break;
        case LegRole::inStep:
            owner->playInStep(*this, samples, frames, clock);
            break;
        case LegRole::ringed:
            ring->read(samples, frames, owner->m_prime);
            break;
        case LegRole::pacer:
            break;
        }
    }
};

std::unique_ptr<AggregateIO> AggregateIO::start(pw_core* core, pw_loop* dataLoop, const AggregatePlan& plan,
    std::shared_ptr<const IOBlock> block, std::shared_ptr<std::atomic<std::uint32_t>> alignment,
    std::shared_ptr<CycleJoin> join)
{
    if (plan.legs.empty() || (plan.role != AggregatePlan::Role::own && !join))
        return nullptr;
    std::unique_ptr<AggregateIO> self(new AggregateIO());
    self->m_block = std::move(block);
    self->m_alignment = std::move(alignment);
    if (self->m_alignment)
        self->m_alignment->store(0, std::memory_order_relaxed);
    self->m_prime = plan.primeFrames;
    self->m_role = plan.role;
    self->m_clockSink = plan.clockSink;
    self->m_rate = plan.legs.front().request.rate;
    self->m_inputs = BufferListStorage(plan.inputChannels, kMaxBlockFrames);
    self->m_outputs = BufferListStorage(plan.outputChannels, kMaxBlockFrames);
    for (const auto& planned : plan.legs) {
        auto leg = std::make_unique<Leg>();
        leg->owner = self.get();
        leg->role = planned.role;
        leg->buffer = planned.buffer;
        leg->channels = planned.channels;
        leg->sink = planned.sink;
        leg->triggered = planned.triggered();
        if (planned.role == LegRole::inStep || planned.role == LegRole::leadsPlayingInStep)
            leg->byPosition = std::make_unique<PositionRing>(leg->channels, plan.ringFrames);
        else if (planned.role == LegRole::input || planned.role == LegRole::ringed)
            leg->ring = std::make_unique<FrameRing>(leg->channels, plan.ringFrames);
        self->m_legs.push_back(std::move(leg));
    }
    // A reader is counted from its first cycle on.
    self->m_join = std::move(join);
    if (self->m_role == AggregatePlan::Role::reader) {
        self->m_readerSlot = self->m_join->addReader();
        self->m_joined = true;
    }
    // The streams that are triggered run before those that trigger them: they are there once these
    // run.
    for (const bool triggered : { true, false }) {
        for (std::size_t i = 0; i < self->m_legs.size(); ++i) {
            Leg& leg = *self->m_legs[i];
            if (leg.triggered != triggered)
                continue;
            leg.stream = PipeWireStream::connect(core, dataLoop, plan.legs[i].request, leg, nullptr);
            if (!leg.stream)
                return nullptr;
        }
    }
    if (self->m_role == AggregatePlan::Role::player)
        self->m_joined = self->m_join->addPlayer(*self);
    return self;
}

AggregateIO::~AggregateIO()
{
    // The join calls a player no more, then every stream stops before the rings and buffers its
    // cycles use go, those that trigger others first; a reader runs no more before it leaves the
    // join.
    if (m_joined && m_role == AggregatePlan::Role::player)
        m_join->removePlayer(*this);
    for (const bool triggered : { false, true }) {
        for (auto& leg : m_legs) {
            if (leg->triggered == triggered)
                leg->stream.reset();
        }
    }
    if (m_joined && m_role == AggregatePlan::Role::reader)
        m_join->removeReader(m_readerSlot);
}

void AggregateIO::cycle(Leg& leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    noteDriver(leader.sink, frames, clock);
    render(&leader, samples, frames, clock);
    if (leader.role == LegRole::leadsPlayingInStep)
        playInStep(leader, samples, frames, clock);
    triggerFollowers();
    if (m_role == AggregatePlan::Role::reader)
        m_join->readerRan(m_readerSlot, frames, clock);
}

void AggregateIO::play(std::uint32_t frames, const StreamClock& clock) noexcept
{
    noteDriver(m_clockSink, frames, clock);
    // Heard as late as the outputs play, not as the reader that started the cycle captures.
    StreamClock output = clock;
    output.delayFrames = m_outputDelay;
    render(nullptr, nullptr, frames, output);
    m_turn.played(clock.driver, clock.position, frames);
    triggerFollowers();
}

void AggregateIO::noteDriver(std::uint32_t sink, std::uint32_t frames, const StreamClock& clock) noexcept
{
    m_driverPlays = clock.driver != 0 && std::any_of(m_legs.begin(), m_legs.end(), [&](const auto& leg) {
        return leg->byPosition && leg->sink == clock.driver;
    });
    if (m_alignment)
        m_alignment->store(m_driverPlays && sink != clock.driver ? frames : 0, std::memory_order_relaxed);
}

void AggregateIO::triggerFollowers() noexcept
{
    for (auto& leg : m_legs) {
        if (leg->triggered)
            leg->stream->trigger();
    }
}

void AggregateIO::pace(std::uint32_t frames, const StreamClock& clock) noexcept
{
    m_outputDelay = clock.delayFrames;
    if (m_turn.atStart(clock.driver, PlayerTurn::missedAllowed(frames, m_rate)))
        play(frames, clock);
}

void AggregateIO::readersRan(std::uint32_t frames, const StreamClock& clock) noexcept
{
    if (m_turn.afterReaders(clock.driver, clock.position, frames))
        play(frames, clock);
}

void AggregateIO::readersChanged() noexcept
{
    m_turn.readersChanged();
}

std::uint32_t AggregateIO::unheardCycles() noexcept
{
    // Outputs that play one cycle together lose it together: it counts once.
    std::uint64_t late = 0;
    for (auto& leg : m_legs) {
        if (!leg->plays() || !leg->stream)
            continue;
        // An output on a driver of its own runs no cycle of ours: nothing else tells that it is gone.
        if (leg->stream->failed())
            late = std::max<std::uint64_t>(late, 1);
        const std::uint64_t total = leg->stream->lateCycles();
        late = std::max(late, total - leg->lateCounted);
        leg->lateCounted = total;
    }
    const std::uint32_t unheard = std::max(std::uint32_t(late), m_missedReads);
    m_missedReads = 0;
    return unheard;
}

void AggregateIO::followLinks(const Graph& graph)
{
    for (auto& leg : m_legs) {
        if (leg->role != LegRole::inStep || !leg->stream)
            continue;
        const std::uint32_t node = leg->stream->nodeID();
        const bool linked
            = node != 0 && std::any_of(graph.links.begin(), graph.links.end(), [&](const auto& link) {
                  return link.second.outputNode == node
                      && (leg->sink == 0 || link.second.inputNode == leg->sink);
              });
        leg->linked.store(linked, std::memory_order_relaxed);
    }
}

void AggregateIO::noteIdleOutputs(std::uint32_t frames) noexcept
{
    // An output whose stream did not play the last cycle (paused, never triggered) or plays it to
    // no one (its links gone) let that cycle go unheard there; one never heard counts once the
    // others had time to start.
    const bool started = m_framesRendered >= kStartFrames;
    m_framesRendered += frames;
    for (auto& leg : m_legs) {
        if (leg->role != LegRole::inStep)
            continue;
        const bool heard = leg->ranSinceBlock && leg->linked.load(std::memory_order_relaxed);
        leg->heardOnce = leg->heardOnce || heard;
        if (!heard && (leg->heardOnce || started))
            m_missedReads = std::max(m_missedReads, 1u);
        leg->ranSinceBlock = false;
    }
}

void AggregateIO::followGraph(std::uint32_t frames, const StreamClock& clock) noexcept
{
    // A cycle played too late to be heard, or never played, moves the sample time on as one that
    // never ran: the block counts it as lost.
    m_sampleTime += double(unheardCycles()) * frames;
    // A cycle that never ran moves the sample time on past it, so the block can tell it was lost.
    if (clock.driver == 0)
        return;
    if (clock.driver == m_lastDriver && clock.position > m_nextPosition + PositionRing::kSlackFrames)
        m_sampleTime += double(clock.position - m_nextPosition);
    m_lastDriver = clock.driver;
    m_nextPosition = clock.position + frames;
}

void AggregateIO::render(Leg* leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    noteIdleOutputs(frames);
    followGraph(frames, clock);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t part = std::min(frames - done, kMaxBlockFrames);
        float* here = samples ? samples + std::size_t(done) * leader->channels : nullptr;
        m_inputs.prepare(part);
        m_outputs.prepare(part);
        for (auto& leg : m_legs) {
            if (!leg->reads())
                continue;
            float* into = m_inputs.samples(leg->buffer);
            if (leg.get() == leader)
                std::memcpy(into, here, sizeof(float) * part * leg->channels);
            else
                leg->ring->read(into, part, m_prime);
        }
        const auto times = blockTimes(m_sampleTime, part, clock);
        (*m_block)(&times.now, m_inputs.list(), &times.input, m_outputs.list(), &times.output);
        for (auto& leg : m_legs) {
            if (leg->reads() || leg->role == LegRole::pacer)
                continue;
            const float* from = m_outputs.samples(leg->buffer);
            if (leg->byPosition)
                leg->byPosition->write(clock.driver, clock.position + done, from, part);
            else if (leg.get() == leader)
                std::memcpy(here, from, sizeof(float) * part * leg->channels);
            else
                leg->ring->write(from, part);
        }
        m_sampleTime += part;
        done += part;
    }
}

void AggregateIO::playInStep(
    Leg& leg, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    // The graph's driver plays what it is given at the start of the next cycle, any other sink
    // within this one: while the driver is one of ours, the others play the cycle before.
    leg.ranSinceBlock = true;
    const std::uint32_t behind = m_driverPlays && leg.sink != clock.driver ? frames : 0;
    if (clock.driver == 0 || clock.position < behind)
        return;
    // A cycle whose block was not rendered (its readers ran after the graph moved on) plays silence.
    const std::uint32_t missing
        = leg.byPosition->read(clock.driver, clock.position - behind, samples, frames);
    if (missing == 0)
        leg.played = true;
    else if (leg.played && missing * 2 >= frames)
        m_missedReads = std::max(m_missedReads, 1u);
}

} // namespace hal::pipewire
