#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace au::lv2 {

// Messages between a plug-in and its editor: each an atom (header and body) for one port. One
// writer thread and one reader thread; fixed capacity, no allocation and no lock on either side;
// a message that does not fit is dropped whole.
class MessageRing {
public:
    struct Message {
        std::uint32_t port = 0;
        // The atom's bytes, header included.
        std::uint32_t size = 0;
    };

    explicit MessageRing(std::size_t capacity);

    // Writer. False (nothing written) when the message does not fit.
    bool push(std::uint32_t port, const void* atom, std::uint32_t size) noexcept;
    // Reader. The next message, none when there is none.
    std::optional<Message> peek() const noexcept;
    // Reader. Copies the next message's bytes to `to` (at least its size) and drops it.
    void pop(void* to) noexcept;
    void skip() noexcept;

private:
    static constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);
    void copyIn(std::uint64_t at, const void* from, std::size_t size) noexcept;
    void copyOut(std::uint64_t at, void* to, std::size_t size) const noexcept;

    std::vector<std::uint8_t> m_bytes;
    // Byte counts since the start, never wrapped.
    std::atomic<std::uint64_t> m_written { 0 };
    std::atomic<std::uint64_t> m_read { 0 };
};

// The two rings of a unit whose own editor is open: from the editor to the plug-in (read by the
// render thread at the start of a block) and back (written after the block).
struct EditorMessages {
    static constexpr std::size_t kCapacity = 1 << 16;
    MessageRing toPlugin { kCapacity };
    MessageRing fromPlugin { kCapacity };
};

} // namespace au::lv2
