#include "audio/SignalSplitter.h"

#include "platform/realtime/Section.h"

#include <thread>
#include <utility>

namespace olbrix {

SignalSplitter::SignalSplitter(Rings destinations)
    : m_list(std::make_unique<const Rings>(std::move(destinations)))
    , m_current(m_list.get())
{
}

SignalSplitter::~SignalSplitter() = default;

void SignalSplitter::setDestinations(Rings destinations)
{
    std::unique_ptr<const Rings> old
        = std::exchange(m_list, std::make_unique<const Rings>(std::move(destinations)));
    m_current.store(m_list.get(), std::memory_order_seq_cst);
    // A write that took the old list before the swap finishes its block first. Seen after the
    // swap, the old pointer means exactly that write: a later one finds the new list.
    while (m_inUse.load(std::memory_order_seq_cst) == old.get())
        std::this_thread::yield();
}

int64_t SignalSplitter::destinationCount() const
{
    return static_cast<int64_t>(m_list->size());
}

template <typename Write> int64_t SignalSplitter::writeEach(int64_t frames, const Write& write)
{
    const realtime::Section section("splitter write");
    // Announce the list before reading it, then check it is still current: the control side
    // frees a list only when no write announced it.
    const Rings* rings = m_current.load(std::memory_order_seq_cst);
    for (;;) {
        m_inUse.store(rings, std::memory_order_seq_cst);
        const Rings* again = m_current.load(std::memory_order_seq_cst);
        if (again == rings)
            break;
        rings = again;
    }
    int64_t taken = 0;
    for (const auto& ring : *rings) {
        if (frames >= 1 && write(*ring) > 0)
            ++taken;
    }
    m_inUse.store(nullptr, std::memory_order_seq_cst);
    return taken;
}

int64_t SignalSplitter::write(const float* samples, int64_t frames)
{
    return writeEach(frames, [&](AudioRingBuffer& ring) { return ring.write(samples, frames); });
}

int64_t SignalSplitter::write(const float* samples, int64_t frames, const BlockTime& time)
{
    return writeEach(frames, [&](AudioRingBuffer& ring) { return ring.write(samples, frames, time); });
}

} // namespace olbrix
