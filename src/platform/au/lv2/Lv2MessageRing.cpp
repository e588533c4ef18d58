#include "platform/au/lv2/Lv2MessageRing.h"

#include <algorithm>
#include <cstring>

namespace au::lv2 {

MessageRing::MessageRing(std::size_t capacity)
    : m_bytes(capacity, 0)
{
}

bool MessageRing::push(std::uint32_t port, const void* atom, std::uint32_t size) noexcept
{
    const auto written = m_written.load(std::memory_order_relaxed);
    const auto read = m_read.load(std::memory_order_acquire);
    if (written - read + kHeader + size > m_bytes.size())
        return false;
    const std::uint32_t header[2] = { port, size };
    copyIn(written, header, kHeader);
    copyIn(written + kHeader, atom, size);
    m_written.store(written + kHeader + size, std::memory_order_release);
    return true;
}

std::optional<MessageRing::Message> MessageRing::peek() const noexcept
{
    const auto read = m_read.load(std::memory_order_relaxed);
    if (read == m_written.load(std::memory_order_acquire))
        return std::nullopt;
    std::uint32_t header[2] = {};
    copyOut(read, header, kHeader);
    return Message { header[0], header[1] };
}

void MessageRing::pop(void* to) noexcept
{
    const auto next = peek();
    if (!next)
        return;
    const auto read = m_read.load(std::memory_order_relaxed);
    copyOut(read + kHeader, to, next->size);
    m_read.store(read + kHeader + next->size, std::memory_order_release);
}

void MessageRing::skip() noexcept
{
    if (const auto next = peek()) {
        const auto read = m_read.load(std::memory_order_relaxed);
        m_read.store(read + kHeader + next->size, std::memory_order_release);
    }
}

void MessageRing::copyIn(std::uint64_t at, const void* from, std::size_t size) noexcept
{
    const std::size_t start = std::size_t(at % m_bytes.size());
    const std::size_t first = std::min(size, m_bytes.size() - start);
    std::memcpy(m_bytes.data() + start, from, first);
    std::memcpy(m_bytes.data(), static_cast<const std::uint8_t*>(from) + first, size - first);
}

void MessageRing::copyOut(std::uint64_t at, void* to, std::size_t size) const noexcept
{
    const std::size_t start = std::size_t(at % m_bytes.size());
    const std::size_t first = std::min(size, m_bytes.size() - start);
    std::memcpy(to, m_bytes.data() + start, first);
    std::memcpy(static_cast<std::uint8_t*>(to) + first, m_bytes.data(), size - first);
}

} // namespace au::lv2
