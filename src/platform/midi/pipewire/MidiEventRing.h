#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace midi::pipewire {

// Raw MIDI events handed from PipeWire's real-time thread (the one writer) to the loop thread (the
// one reader): each a time stamp, the source (port) it came from and its bytes. Fixed size, no
// allocation and no lock on either side; an event that does not fit is dropped whole, and the next
// one that fits says so.
class MidiEventRing {
public:
    explicit MidiEventRing(std::size_t capacity);

    // At most this many sources, and events of at most kMaxEventBytes.
    static constexpr std::uint32_t kMaxSources = 128;
    static constexpr std::uint32_t kMaxEventBytes = (1u << 24) - 1;

    // Writer's thread. False (nothing written) when the event does not fit, is too long or comes
    // from a source out of range.
    bool push(std::uint64_t timeStamp, std::span<const std::uint8_t> bytes, std::uint32_t source = 0);

    // Reader's thread: calls `take(timeStamp, bytes, afterGap, source)` for every event written so
    // far, in order (`afterGap`: events were dropped just before this one); the bytes are valid
    // during the call.
    template <typename Take> void drain(Take&& take)
    {
        auto read = m_read.load(std::memory_order_relaxed);
        const auto written = m_written.load(std::memory_order_acquire);
        while (read != written) {
            std::uint64_t timeStamp = 0;
            std::uint32_t size = 0;
            copyOut(read, &timeStamp, sizeof timeStamp);
            copyOut(read + sizeof timeStamp, &size, sizeof size);
            const bool afterGap = (size & kGapBit) != 0;
            const std::uint32_t source = (size & kSourceBits) >> kSourceShift;
            size &= kMaxEventBytes;
            m_scratch.resize(size);
            copyOut(read + kHeader, m_scratch.data(), size);
            read += kHeader + size;
            take(timeStamp, std::span<const std::uint8_t>(m_scratch.data(), size), afterGap, source);
        }
        m_read.store(read, std::memory_order_release);
    }

private:
    static constexpr std::size_t kHeader = sizeof(std::uint64_t) + sizeof(std::uint32_t);
    // The size word: the byte count, the source above it, the gap flag on top.
    static constexpr std::uint32_t kGapBit = 0x8000'0000u;
    static constexpr std::uint32_t kSourceShift = 24;
    static constexpr std::uint32_t kSourceBits = 0x7F00'0000u;
    void copyIn(std::uint64_t at, const void* from, std::size_t size);
    void copyOut(std::uint64_t at, void* to, std::size_t size) const;

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_scratch; // the reader's
    std::atomic<std::uint64_t> m_written { 0 }; // byte counts since the start, never wrapped
    std::atomic<std::uint64_t> m_read { 0 };
    bool m_gap = false; // the writer's: an event was dropped since the last one written
};

} // namespace midi::pipewire
