/*
 * Stores events back to back in a circular byte buffer, each as a time stamp, a packed size word
 * and its bytes. Positions are ever-growing byte counts, reduced modulo the capacity only when
 * copying.
 */
#include "platform/midi/pipewire/MidiEventRing.h"

#include <algorithm>
#include <cstring>

namespace midi::pipewire {

MidiEventRing::MidiEventRing(std::size_t capacity)
    : m_bytes(capacity)
{
    // An accepted event is smaller than the capacity, so the resize in drain() never allocates.
    m_scratch.reserve(capacity);
}

bool MidiEventRing::push(std::uint64_t timeStamp, std::span<const std::uint8_t> bytes, std::uint32_t source)
{
    const auto written = m_written.load(std::memory_order_relaxed);
    // Pairs with the release store in drain(): bytes are overwritten only after the reader has
    // finished with them.
    const auto read = m_read.load(std::memory_order_acquire);
    const std::size_t need = kHeader + bytes.size();
    // With capacity 64, written 100 and read 60, 24 bytes are free: a 12-byte event plus its
    // 12-byte header just fits.
    if (bytes.size() > kMaxEventBytes || source >= kMaxSources || need > m_bytes.size() - (written - read)) {
        m_gap = true;
        return false;
    }
    // Three bytes from source 2 after a gap give 0x82000003.
    const auto size
        = static_cast<std::uint32_t>(bytes.size()) | (source << kSourceShift) | (m_gap ? kGapBit : 0u);
    m_gap = false;
    copyIn(written, &timeStamp, sizeof timeStamp);
    copyIn(written + sizeof timeStamp, &size, sizeof size);
    copyIn(written + kHeader, bytes.data(), bytes.size());
    // Published last, so the reader never sees a partly written event.
    m_written.store(written + need, std::memory_order_release);
    return true;
}

void MidiEventRing::copyIn(std::uint64_t at, const void* from, std::size_t size)
{
    if (size == 0)
        return;
    const auto* source = static_cast<const std::uint8_t*>(from);
    const std::size_t start = at % m_bytes.size();
    // With capacity 16, position 30 and size 8, two bytes go at offset 14 and six at the front.
    const std::size_t first = std::min(size, m_bytes.size() - start);
    std::memcpy(m_bytes.data() + start, source, first);
    std::memcpy(m_bytes.data(), source + first, size - first);
}

void MidiEventRing::copyOut(std::uint64_t at, void* to, std::size_t size) const
{
    if (size == 0)
        return;
    auto* target = static_cast<std::uint8_t*>(to);
    const std::size_t start = at % m_bytes.size();
    const std::size_t first = std::min(size, m_bytes.size() - start);
    std::memcpy(target, m_bytes.data() + start, first);
    std::memcpy(target + first, m_bytes.data(), size - first);
}

} // namespace midi::pipewire
