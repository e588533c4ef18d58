#include "platform/hal/pipewire/AggregateIO.h"

#include "platform/hal/pipewire/IOBlockProcessor.h"

#include <algorithm>
#include <cstring>

namespace hal::pipewire {

struct AggregateIO::Leg final : StreamProcessor {
    AggregateIO* owner = nullptr;
    bool input = false;
    bool leads = false;
    /// Its buffer in the aggregate's input or output list.
    std::uint32_t buffer = 0;
    std::uint32_t channels = 2;
    std::unique_ptr<FrameRing> ring; // none for the leading leg
    std::unique_ptr<PipeWireStream> stream;

    void process(float* samples, std::uint32_t frames, std::uint32_t streamChannels,
        const StreamClock& clock) noexcept override
    {
        if (streamChannels != channels)
            return;
        if (leads)
            owner->cycle(*this, samples, frames, clock);
        else if (input)
            ring->write(samples, frames);
        else
            ring->read(samples, frames, owner->m_prime);
    }
};

std::unique_ptr<AggregateIO> AggregateIO::start(pw_core* core, pw_loop* dataLoop,
    const AggregateObject& aggregate, std::shared_ptr<const IOBlock> block, const Naming& naming,
    std::uint32_t quantum, std::string* error)
{
    std::unique_ptr<AggregateIO> self(new AggregateIO());
    self->m_block = std::move(block);
    // Two cycles: a follower whose cycle runs before the leader's now and then still finds a cycle.
    self->m_prime = std::max(quantum, 256u) * 2;
    const std::uint32_t ringFrames = std::max(self->m_prime * 4, 4u * kMaxBlockFrames);

    struct Planned {
        StreamRequest request;
        bool grouped = true;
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
    for (std::size_t i = 0; i < aggregate.subDevices.size() && !outputChannels.empty(); ++i) {
        const auto& sub = aggregate.subDevices[i];
        const std::uint32_t buffer = aggregate.stacked ? 0 : std::uint32_t(i);
        if (buffer >= outputChannels.size())
            break;
        auto leg = std::make_unique<Leg>();
        leg->buffer = buffer;
        leg->channels = outputChannels[buffer];
        leg->leads = sub.uid == aggregate.clockUID;
        StreamRequest request;
        request.nodeName = naming.nodeName;
        request.mediaName = aggregate.name;
        request.target = sub.uid;
        request.channels = leg->channels;
        if (leg->channels == sub.channels)
            request.positions = sub.positions;
        request.rate = aggregate.sampleRate;
        planned.push_back({ request, leg->leads || sub.drift });
        self->m_legs.push_back(std::move(leg));
    }
    // Without a sub-device the first tap or source leads.
    const bool anyLeader
        = std::any_of(self->m_legs.begin(), self->m_legs.end(), [](const auto& leg) { return leg->leads; });
    if (!anyLeader && !self->m_legs.empty())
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
        if (!leg.leads)
            leg.ring = std::make_unique<FrameRing>(leg.channels, ringFrames);
        StreamRequest request = planned[i].request;
        if (planned[i].grouped)
            request.group = naming.group;
        leg.stream = PipeWireStream::connect(core, dataLoop, request, leg, error);
        if (!leg.stream)
            return nullptr;
    }
    return self;
}

AggregateIO::~AggregateIO()
{
    // Every stream stops before the rings and buffers its cycles use go.
    for (auto& leg : m_legs)
        leg->stream.reset();
}

bool AggregateIO::failed() const
{
    return std::any_of(
        m_legs.begin(), m_legs.end(), [](const auto& leg) { return leg->stream && leg->stream->failed(); });
}

void AggregateIO::cycle(Leg& leader, float* samples, std::uint32_t frames, const StreamClock& clock) noexcept
{
    const std::uint32_t channels = leader.channels;
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t part = std::min(frames - done, kMaxBlockFrames);
        float* here = samples + std::size_t(done) * channels;
        m_inputs.prepare(part);
        m_outputs.prepare(part);
        for (auto& leg : m_legs) {
            if (!leg->input)
                continue;
            float* into = m_inputs.samples(leg->buffer);
            if (leg->leads)
                std::memcpy(into, here, sizeof(float) * part * channels);
            else
                leg->ring->read(into, part, m_prime);
        }
        const auto times = blockTimes(m_sampleTime, part, clock);
        (*m_block)(&times.now, m_inputs.list(), &times.input, m_outputs.list(), &times.output);
        for (auto& leg : m_legs) {
            if (leg->input)
                continue;
            const float* from = m_outputs.samples(leg->buffer);
            if (leg->leads)
                std::memcpy(here, from, sizeof(float) * part * channels);
            else
                leg->ring->write(from, part);
        }
        m_sampleTime += part;
        done += part;
    }
}

} // namespace hal::pipewire
