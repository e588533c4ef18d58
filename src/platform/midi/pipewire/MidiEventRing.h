#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace midi::pipewire {

// Raw MIDI events handed from PipeWire's real-time thread (the one writer) to the loop thread (the
// one reader): each a time stamp and its bytes. Fixed size, no allocation and no lock on either
// side; an event that does not fit is dropped whole, and the next one that fits says so.
class MidiEventRing {
public:
    explicit MidiEventRing(std::size_t capacity);

    // Writer's thread. False (nothing written) when the event does not fit.
    bool push(std::uint64_t timeStamp, std::span<const std::uint8_t> bytes);

    // Reader's thread: calls `take(timeStamp, bytes, afterGap)` for every event written so far, in
    // order (`afterGap`: events were dropped just before this one); the bytes are valid during the
    // call.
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
            size &= ~kGapBit;
            m_scratch.resize(size);
            copyOut(read + kHeader, m_scratch.data(), size);
            read += kHeader + size;
            take(timeStamp, std::span<const std::uint8_t>(m_scratch.data(), size), afterGap);
        }
        m_read.store(read, std::memory_order_release);
    }

private:
    static constexpr std::size_t kHeader = sizeof(std::uint64_t) + sizeof(std::uint32_t);
    static constexpr std::uint32_t kGapBit = 0x8000'0000u;
    void copyIn(std::uint64_t at, const void* from, std::size_t size);
    void copyOut(std::uint64_t at, void* to, std::size_t size) const;

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_scratch; // the reader's
    std::atomic<std::uint64_t> m_written { 0 }; // byte counts since the start, never wrapped
    std::atomic<std::uint64_t> m_read { 0 };
    bool m_gap = false; // the writer's: an event was dropped since the last one written
};

} // namespace midi::pipewire
