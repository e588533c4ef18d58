#include "platform/hal/pipewire/AggregateIO.h"

#include "platform/hal/pipewire/IOBlockProcessor.h"

#include <algorithm>
#include <cstring>

namespace hal::pipewire {

namespace {

// The clock device is one of the sub-devices the aggregate plays to.
bool clockPlays(const AggregateObject& aggregate, std::uint32_t outputs)
{
    const auto& subs = aggregate.subDevices;
    const auto at = std::size_t(std::find_if(subs.begin(), subs.end(), [&](const auto& sub) {
        return sub.uid == aggregate.clockUID;
    }) - subs.begin());
    return at < subs.size() && outputs > 0 && (aggregate.stacked || at < outputs);
}

} // namespace

struct AggregateIO::Leg final : StreamProcessor {
    AggregateIO* owner = nullptr;
    bool input = false;
    bool leads = false;
    /// Its buffer in the aggregate's input or output list.
    std::uint32_t buffer = 0;
    std::uint32_t channels = 2;
    /// The node of the sink it plays to (0: none known).
    std::uint32_t sink = 0;
    std::unique_ptr<FrameRing> ring; // an input or a sub-device on its own driver
    std::unique_ptr<PositionRing> inStep; // a sub-device heard with the others
    std::unique_ptr<PipeWireStream> stream;
    /// Runs right after the leader's cycle, which triggers it.
    bool triggered = false;
    /// Plays silence into the clock device at the cycle's start; a player's cycle starts there
    /// while no reader plays it.
    bool pacer = false;

    void process(float* samples, std::uint32_t frames, std::uint32_t streamChannels,
        const StreamClock& clock) noexcept override
    {
        // The pacer's own buffer stays silent, whatever its channels.
        if (pacer) {
            owner->pace(frames, clock);
            return;
        }
        if (streamChannels != channels)
            return;
        if (leads)
            owner->cycle(*this, samples, frames, clock);
        else if (input)
            ring->write(samples, frames);
        else if (inStep)
            owner->playInStep(*this, samples, frames, clock);
        else
            ring->read(samples, frames, owner->m_prime);
    }
};

std::unique_ptr<AggregateIO> AggregateIO::start(pw_core* core, pw_loop* dataLoop,
    const AggregateObject& aggregate, std::shared_ptr<const IOBlock> block, const Naming& naming,
    std::uint32_t quantum, std::shared_ptr<std::atomic<std::uint32_t>> alignment,
    std::shared_ptr<CycleJoin> join, std::string* error)
{
    std::unique_ptr<AggregateIO> self(new AggregateIO());
    self->m_block = std::move(block);
    self->m_alignment = std::move(alignment);
    if (self->m_alignment)
        self->m_alignment->store(0, std::memory_order_relaxed);
    // Two cycles: a stream on a ring whose cycle runs before the leader's now and then still finds a
    // cycle.
    self->m_prime = std::max(quantum, 256u) * 2;
    const bool inStep = aggregate.subDevices.size() > 1;
    const std::uint32_t ringFrames = std::max(self->m_prime * 4, 4u * kMaxBlockFrames);

    struct Planned {
        StreamRequest request;
        bool grouped = true;
        bool inStep = false;
    };
    std::vector<Planned> planned;
    std::vector<std::uint32_t> inputChannels;
    std::vector<std::uint32_t> outputChannels;
    for (const auto& stream : aggregate.streams) {
        if (stream.input) {
            auto leg = std::make_unique<Leg>();
            leg->input = true;
            leg->buffer = std::uint32_t(inputChannels.size());
            leg->channels = stream.channels;
            inputChannels.push_back(stream.channels);
            StreamRequest request;
            request.nodeName = naming.nodeName;
            request.mediaName = aggregate.name;
            request.target = stream.node;
            request.capture = true;
            request.monitor = stream.monitor;
            request.channels = stream.channels;
            request.positions = stream.positions;
            request.rate = aggregate.sampleRate;
            planned.push_back({ request, true });
            self->m_legs.push_back(std::move(leg));
        } else {
            outputChannels.push_back(stream.channels);
        }
    }
    self->m_inputCount = std::uint32_t(inputChannels.size());
    self->m_outputCount = std::uint32_t(outputChannels.size());
    if (join && self->m_outputCount == 0 && self->m_inputCount > 0)
        self->m_role = Role::reader;
    else if (join && self->m_inputCount == 0 && inStep && clockPlays(aggregate, self->m_outputCount))
        self->m_role = Role::player;
    const bool player = self->m_role == Role::player;
    std::size_t clockLeg = 0;
    for (std::size_t i = 0; i < aggregate.subDevices.size() && !outputChannels.empty(); ++i) {
        const auto& sub = aggregate.subDevices[i];
        const std::uint32_t buffer = aggregate.stacked ? 0 : std::uint32_t(i);
        if (buffer >= outputChannels.size())
            break;
        auto leg = std::make_unique<Leg>();
        leg->buffer = buffer;
        leg->channels = outputChannels[buffer];
        leg->leads = sub.uid == aggregate.clockUID && !player;
        leg->sink = sub.node;
        if (sub.uid == aggregate.clockUID) {
            self->m_clockSink = sub.node;
            clockLeg = self->m_legs.size();
        }
        StreamRequest request;
        request.nodeName = naming.nodeName;
        request.mediaName = aggregate.name;
        request.target = sub.uid;
        request.channels = leg->channels;
        if (leg->channels == sub.channels)
            request.positions = sub.positions;
        request.rate = aggregate.sampleRate;
        const bool grouped = sub.uid == aggregate.clockUID || sub.drift;
        planned.push_back({ request, grouped, inStep && grouped });
        self->m_legs.push_back(std::move(leg));
    }
    if (player) {
        // Into the clock device: silence where it plays anyway.
        auto pacer = std::make_unique<Leg>();
        pacer->pacer = true;
        pacer->channels = self->m_legs[clockLeg]->channels;
        planned.push_back({ planned[clockLeg].request, true, false });
        self->m_legs.push_back(std::move(pacer));
    }
    // Without a sub-device the first tap or source leads.
    const bool anyLeader
        = std::any_of(self->m_legs.begin(), self->m_legs.end(), [](const auto& leg) { return leg->leads; });
    if (!anyLeader && !player && !self->m_legs.empty())
        self->m_legs.front()->leads = true;
    if (self->m_legs.empty()) {
        if (error)
            *error = "the aggregate has no stream";
        return nullptr;
    }
    self->m_inputs = BufferListStorage(inputChannels, kMaxBlockFrames);
    self->m_outputs = BufferListStorage(outputChannels, kMaxBlockFrames);
    for (std::size_t i = 0; i < self->m_legs.size(); ++i) {
        Leg& leg = *self->m_legs[i];
        leg.owner = self.get();
        if (planned[i].inStep)
            leg.inStep = std::make_unique<PositionRing>(leg.channels, ringFrames);
        else if (!leg.leads && !leg.pacer)
            leg.ring = std::make_unique<FrameRing>(leg.channels, ringFrames);
        leg.triggered = planned[i].inStep && !leg.leads;
    }
    // A reader is counted from its first cycle on.
    self->m_join = std::move(join);
    if (self->m_role == Role::reader) {
        self->m_join->addReader();
        self->m_joined = true;
    }
    // The streams that are triggered run before those that trigger them: they are there once these
    // run.
    for (const bool triggered : { true, false }) {
        for (std::size_t i = 0; i < self->m_legs.size(); ++i) {
            Leg& leg = *self->m_legs[i];
            if (leg.triggered != triggered)
                continue;
            StreamRequest request = planned[i].request;
            request.triggered = leg.triggered;
            if (planned[i].grouped)
                request.group = naming.group;
            leg.stream = PipeWireStream::connect(core, dataLoop, request, leg, error);
            if (!leg.stream)
                return nullptr;
        }
    }
    if (player)
        self->m_joined = self->m_join->addPlayer(*self);
    return self;
}

AggregateIO::~AggregateIO()
{
    // The join calls a player no more, then every stream stops before the rings and buffers its
    // cycles use go, those that trigger others first; a reader runs no more before it leaves the
    // join.
    if (m_joined && m_role == Role::player)
        m_join->removePlayer(*this);
    for (const bool triggered : { false, true }) {
        for (auto& leg : m_legs) {
            if (leg->triggered == triggered)
                leg->stream.reset();
        }
    }
    if (m_joined && m_role == Role::reader)
        m_join->removeReader();
}

bool AggregateIO::failed() const
{
    return std::any_of(
        m_legs.begin(), m_legs.end(), [](const auto& leg) { return leg->stream && leg->stream->failed(); });
}

void AggregateIO::cycle(Leg& leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    noteDriver(leader.sink, frames, clock);
    render(&leader, samples, frames, clock);
    if (leader.inStep)
        playInStep(leader, samples, frames, clock);
    triggerFollowers();
    if (m_role == Role::reader)
        m_join->readerRan(frames, clock);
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
        return leg->inStep && leg->sink == clock.driver;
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
    if (m_turn.atStart(clock.driver))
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

void AggregateIO::render(Leg* leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t part = std::min(frames - done, kMaxBlockFrames);
        float* here = samples ? samples + std::size_t(done) * leader->channels : nullptr;
        m_inputs.prepare(part);
        m_outputs.prepare(part);
        for (auto& leg : m_legs) {
            if (!leg->input)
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
            if (leg->input || leg->pacer)
                continue;
            const float* from = m_outputs.samples(leg->buffer);
            if (leg->inStep)
                leg->inStep->write(clock.driver, clock.position + done, from, part);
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
    Leg& leg, float* samples, std::uint32_t frames, const StreamClock& clock) const noexcept
{
    // The graph's driver plays what it is given at the start of the next cycle, any other sink
    // within this one: while the driver is one of ours, the others play the cycle before.
    const std::uint32_t behind = m_driverPlays && leg.sink != clock.driver ? frames : 0;
    if (clock.driver != 0 && clock.position >= behind)
        leg.inStep->read(clock.driver, clock.position - behind, samples, frames);
}

} // namespace hal::pipewire
