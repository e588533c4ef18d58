/*
 * Passes length-prefixed messages through a power-of-two byte buffer. The producer copies header
 * and payload in, then advances the written count; the consumer looks at the header, copies the
 * payload out, then advances the read count. Both counts keep growing and are masked only to find
 * a place in the buffer, so equal counts mean empty and a full ring needs no spare byte.
 */
#include "platform/au/lv2/Lv2MessageRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace au::lv2 {

MessageRing::MessageRing(std::uint32_t capacity)
    : m_bytes(std::bit_ceil(std::max<std::uint32_t>(capacity, 64)), 0)
    , m_mask(m_bytes.size() - 1)
{
}

void MessageRing::write(std::uint64_t at, const void* data, std::uint32_t size) noexcept
{
    // A span that crosses the end is copied in two parts: with 64 bytes, an 8-byte header at count
    // 60 puts 4 bytes at offset 60 and 4 at offset 0.
    const auto start = std::size_t(at & m_mask);
    const std::size_t first = std::min<std::size_t>(size, m_bytes.size() - start);
    std::memcpy(m_bytes.data() + start, data, first);
    std::memcpy(m_bytes.data(), static_cast<const std::uint8_t*>(data) + first, size - first);
}

void MessageRing::read(std::uint64_t at, void* out, std::uint32_t size) const noexcept
{
    const auto start = std::size_t(at & m_mask);
    const std::size_t first = std::min<std::size_t>(size, m_bytes.size() - start);
    std::memcpy(out, m_bytes.data() + start, first);
    std::memcpy(static_cast<std::uint8_t*>(out) + first, m_bytes.data(), size - first);
}

bool MessageRing::push(const void* data, std::uint32_t size, std::uint32_t tag) noexcept
{
    if (size > largestMessage() || (size > 0 && !data))
        return false;
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    // Pairs with the release in pop() and skip(), so space is reused only after the consumer has
    // finished with it.
    const std::uint64_t held = written - m_read.load(std::memory_order_acquire);
    if (held + kHeaderBytes + size > capacity())
        return false;
    const std::uint32_t header[2] = { tag, size };
    write(written, header, kHeaderBytes);
    if (size > 0)
        write(written + kHeaderBytes, data, size);
    // Stored last, with release: a consumer that sees the new count also sees the whole message.
    m_written.store(written + kHeaderBytes + size, std::memory_order_release);
    return true;
}

std::optional<MessageRing::Message> MessageRing::peek() const noexcept
{
    const std::uint64_t at = m_read.load(std::memory_order_relaxed);
    if (m_written.load(std::memory_order_acquire) == at)
        return std::nullopt;
    std::uint32_t header[2] = {};
    read(at, header, kHeaderBytes);
    return Message { header[0], header[1] };
}

std::optional<std::uint32_t> MessageRing::nextSize() const noexcept
{
    if (const auto next = peek())
        return next->size;
    return std::nullopt;
}

std::optional<std::uint32_t> MessageRing::pop(void* out, std::uint32_t room) noexcept
{
    const auto next = peek();
    // Nothing has moved yet, so the caller can retry with a larger buffer or call skip().
    if (!next || next->size > room)
        return std::nullopt;
    const std::uint64_t at = m_read.load(std::memory_order_relaxed);
    if (next->size > 0)
        read(at + kHeaderBytes, out, next->size);
    m_read.store(at + kHeaderBytes + next->size, std::memory_order_release);
    return next->size;
}

void MessageRing::skip() noexcept
{
    if (const auto next = peek()) {
        const std::uint64_t at = m_read.load(std::memory_order_relaxed);
        m_read.store(at + kHeaderBytes + next->size, std::memory_order_release);
    }
}

} // namespace au::lv2
