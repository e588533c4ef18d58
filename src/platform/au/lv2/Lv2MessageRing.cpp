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
    const std::size_t start = std::size_t(at & m_mask);
    const std::size_t first = std::min<std::size_t>(size, m_bytes.size() - start);
    std::memcpy(m_bytes.data() + start, data, first);
    std::memcpy(m_bytes.data(), static_cast<const std::uint8_t*>(data) + first, size - first);
}

void MessageRing::read(std::uint64_t at, void* out, std::uint32_t size) const noexcept
{
    const std::size_t start = std::size_t(at & m_mask);
    const std::size_t first = std::min<std::size_t>(size, m_bytes.size() - start);
    std::memcpy(out, m_bytes.data() + start, first);
    std::memcpy(static_cast<std::uint8_t*>(out) + first, m_bytes.data(), size - first);
}

bool MessageRing::push(const void* data, std::uint32_t size) noexcept
{
    if (size > largestMessage() || (size > 0 && !data))
        return false;
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    const std::uint64_t held = written - m_read.load(std::memory_order_acquire);
    if (held + kHeaderBytes + size > capacity())
        return false;
    write(written, &size, kHeaderBytes);
    if (size > 0)
        write(written + kHeaderBytes, data, size);
    m_written.store(written + kHeaderBytes + size, std::memory_order_release);
    return true;
}

std::optional<std::uint32_t> MessageRing::nextSize() const noexcept
{
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    if (m_written.load(std::memory_order_acquire) == read)
        return std::nullopt;
    std::uint32_t size = 0;
    this->read(read, &size, kHeaderBytes);
    return size;
}

std::optional<std::uint32_t> MessageRing::pop(void* out, std::uint32_t room) noexcept
{
    const auto size = nextSize();
    if (!size || *size > room)
        return std::nullopt;
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    if (*size > 0)
        this->read(read + kHeaderBytes, out, *size);
    m_read.store(read + kHeaderBytes + *size, std::memory_order_release);
    return size;
}

} // namespace au::lv2
