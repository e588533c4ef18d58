#include "platform/midi/pipewire/MidiInputReader.h"

#include <cstdint>
#include <ctime>
#include <spa/buffer/buffer.h>
#include <spa/control/control.h>
#include <spa/node/io.h>
#include <spa/pod/iter.h>

namespace midi::pipewire {

namespace {

// Every pod starts on 8 bytes (SPA pads each to that).
constexpr std::uint32_t kPodAlignment = 8;

std::uint64_t monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * SPA_NSEC_PER_SEC + std::uint64_t(now.tv_nsec);
}

// The host time of a control `offset` frames into the cycle `position` describes (the monotonic
// clock, as the graph's clock is).
std::uint64_t timeOf(const spa_io_position* position, std::uint32_t offset)
{
    if (!position || position->clock.rate.denom == 0)
        return monotonicNanoseconds();
    const auto& rate = position->clock.rate;
    return position->clock.nsec + std::uint64_t(offset) * SPA_NSEC_PER_SEC * rate.num / rate.denom;
}

} // namespace

MidiInputReader::MidiInputReader(std::size_t ringBytes)
    : m_ring(ringBytes)
{
}

bool MidiInputReader::read(
    const spa_buffer* buffer, const spa_io_position* position, std::uint32_t slot) noexcept
{
    if (!buffer || buffer->n_datas == 0 || !buffer->datas || !buffer->datas[0].data
        || !buffer->datas[0].chunk)
        return false;
    const spa_data& first = buffer->datas[0];
    // The sender sets the chunk: a pod starts on a pod's alignment or it is not read.
    if (first.chunk->offset % kPodAlignment != 0
        || reinterpret_cast<std::uintptr_t>(first.data) % kPodAlignment != 0)
        return false;
    // Bounded by the buffer: a sequence that claims more than it holds is not read.
    auto* pod = static_cast<spa_pod*>(
        spa_pod_from_data(first.data, first.maxsize, first.chunk->offset, first.chunk->size));
    if (!pod || !spa_pod_is_sequence(pod))
        return false;
    bool any = false;
    spa_pod_control* control = nullptr;
    SPA_POD_SEQUENCE_FOREACH(reinterpret_cast<spa_pod_sequence*>(pod), control)
    {
        if (control->type != SPA_CONTROL_Midi || control->value.type != SPA_TYPE_Bytes)
            continue;
        any = m_ring.push(timeOf(position, control->offset),
                  std::span<const std::uint8_t>(
                      static_cast<const std::uint8_t*>(SPA_POD_BODY_CONST(&control->value)),
                      SPA_POD_BODY_SIZE(&control->value)),
                  slot)
            || any;
    }
    return any;
}

void MidiInputReader::drain(const Deliver& deliver)
{
    EventListBuilder list(Protocol::midi1);
    m_ring.drain(
        [&](std::uint64_t timeStamp, std::span<const std::uint8_t> bytes, bool afterGap, std::uint32_t slot) {
            if (afterGap) {
                // Half a message before the gap must not meet the rest of another after it.
                if (list.packetCount() > 0)
                    deliver(list.bytes());
                list = EventListBuilder(Protocol::midi1);
                m_parsers.resetAll();
            }
            m_parsers.read(list, slot, RawMidiEvent { timeStamp, bytes });
        });
    if (list.packetCount() > 0)
        deliver(list.bytes());
}

void MidiInputReader::reset(std::uint32_t slot)
{
    m_parsers.reset(slot);
}

} // namespace midi::pipewire
