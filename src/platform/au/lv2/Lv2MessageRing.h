#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace au::lv2 {

// A ring of whole messages of any size, from one producer thread to one consumer thread, with no
// lock and no allocation after construction: what crosses between the audio thread and a worker,
// or between a plug-in and its editor. Each message carries a tag (the editor's port index; the
// worker leaves it 0), its size and its bytes; one that does not fit is refused whole.
class MessageRing {
public:
    struct Message {
        std::uint32_t tag = 0;
        std::uint32_t size = 0;
    };

    // `capacity` bytes, rounded up to a power of two (at least 64).
    explicit MessageRing(std::uint32_t capacity);
    MessageRing(const MessageRing&) = delete;
    MessageRing& operator=(const MessageRing&) = delete;

    std::uint32_t capacity() const { return std::uint32_t(m_bytes.size()); }
    // The largest message that fits into an empty ring.
    std::uint32_t largestMessage() const { return capacity() - kHeaderBytes; }

    // Producer. False, changing nothing, when the message does not fit now.
    bool push(const void* data, std::uint32_t size, std::uint32_t tag = 0) noexcept;
    // Consumer. The next message's tag and size, or none when the ring is empty.
    std::optional<Message> peek() const noexcept;
    // Consumer. The next message's size, or none when the ring is empty.
    std::optional<std::uint32_t> nextSize() const noexcept;
    // Consumer. Copies the next message into `out` (at least `nextSize()` bytes) and takes it off
    // the ring; its size, or none when the ring is empty or `room` is too small (it stays).
    std::optional<std::uint32_t> pop(void* out, std::uint32_t room) noexcept;
    // Consumer. Takes the next message off the ring unread.
    void skip() noexcept;

private:
    static constexpr std::uint32_t kHeaderBytes = 2 * sizeof(std::uint32_t);

    void write(std::uint64_t at, const void* data, std::uint32_t size) noexcept;
    void read(std::uint64_t at, void* out, std::uint32_t size) const noexcept;

    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_mask;
    // Bytes ever written and ever read; their difference is what the ring holds.
    alignas(64) std::atomic<std::uint64_t> m_written { 0 };
    alignas(64) std::atomic<std::uint64_t> m_read { 0 };
};

// The two rings of a unit whose own editor is open: from the editor to the plug-in (read by the
// render thread at the start of a block) and back (written after the block).
struct EditorMessages {
    static constexpr std::uint32_t kCapacity = 1 << 16;
    MessageRing toPlugin { kCapacity };
    MessageRing fromPlugin { kCapacity };
};

} // namespace au::lv2
