#include "platform/hal/pipewire/CycleJoin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <pipewire/loop.h>

namespace hal::pipewire {

namespace {

constexpr std::uint64_t bitOf(std::uint32_t reader)
{
    return std::uint64_t(1) << reader;
}

} // namespace

std::uint32_t PlayerTurn::missedAllowed(std::uint32_t frames, double rate) noexcept
{
    if (frames == 0 || !(rate > 0))
        return kMissedCycles;
    const auto cycles = std::uint32_t(std::ceil(kMissedSeconds * rate / double(frames)));
    return std::max(kMissedCycles, cycles);
}

bool PlayerTurn::atStart(std::uint32_t driver, std::uint32_t missedAllowed) noexcept
{
    // Without the graph's position nothing comes after the start to play it. Readers that missed
    // a cycle (the graph being rebuilt around them) leave it unplayed: played at its start instead,
    // the outputs would run ahead of them and the engine would keep a cycle's delay for good. Only
    // when they miss more than a few does the start play on.
    if (m_readersRan)
        m_missed = 0;
    else if (m_joined)
        ++m_missed;
    if (driver == 0 || m_missed > missedAllowed)
        m_joined = false;
    m_readersRan = false;
    return !m_joined;
}

bool PlayerTurn::afterReaders(std::uint32_t driver, std::uint64_t position, std::uint32_t frames) noexcept
{
    if (driver == 0)
        return false;
    const bool played = driver == m_driver && m_playedUntil == position + frames;
    m_joined = true;
    m_readersRan = true;
    m_missed = 0;
    return !played;
}

void PlayerTurn::played(std::uint32_t driver, std::uint64_t position, std::uint32_t frames) noexcept
{
    m_driver = driver;
    m_playedUntil = position + frames;
}

CycleJoin::CycleJoin(pw_loop* dataLoop)
    : m_dataLoop(dataLoop)
{
}

template <typename Change> void CycleJoin::onDataThread(Change change)
{
    if (!m_dataLoop) {
        change();
        return;
    }
    const auto run = [](spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* data) -> int {
        (*static_cast<Change*>(data))();
        return 0;
    };
    pw_loop_invoke(m_dataLoop, run, 0, nullptr, 0, true, &change);
}

void CycleJoin::tellReadersChanged() noexcept
{
    for (Player* player : m_players) {
        if (player)
            player->readersChanged();
    }
}

std::uint32_t CycleJoin::addReader()
{
    std::atomic<std::uint32_t> slot { kNoReader };
    onDataThread([&] {
        for (std::uint32_t free = 0; free < kMaxReaders; ++free) {
            if ((m_taken & bitOf(free)) == 0) {
                m_taken |= bitOf(free);
                slot.store(free, std::memory_order_release);
                return;
            }
        }
    });
    return slot.load(std::memory_order_acquire);
}

void CycleJoin::removeReader(std::uint32_t reader)
{
    if (reader >= kMaxReaders)
        return;
    onDataThread([this, reader] {
        const bool waitedFor = (m_running & bitOf(reader)) != 0;
        m_taken &= ~bitOf(reader);
        m_running &= ~bitOf(reader);
        m_ran &= ~bitOf(reader);
        // The players go back to the cycle's start at once rather than leave the cycle the reader
        // was still to run in unplayed.
        if (waitedFor)
            tellReadersChanged();
    });
}

bool CycleJoin::addPlayer(Player& player)
{
    std::atomic<bool> added { false };
    onDataThread([&] {
        const auto free = std::find(m_players.begin(), m_players.end(), nullptr);
        if (free == m_players.end())
            return;
        *free = &player;
        added.store(true, std::memory_order_release);
    });
    return added.load(std::memory_order_acquire);
}

void CycleJoin::removePlayer(Player& player)
{
    onDataThread(
        [&] { std::replace(m_players.begin(), m_players.end(), &player, static_cast<Player*>(nullptr)); });
}

void CycleJoin::readerRan(std::uint32_t reader, std::uint32_t frames, const StreamClock& clock) noexcept
{
    if (clock.driver == 0 || reader >= kMaxReaders || (m_taken & bitOf(reader)) == 0)
        return;
    if (clock.driver != m_driver || clock.position != m_position) {
        m_driver = clock.driver;
        m_position = clock.position;
        m_ran = 0;
    }
    m_running |= bitOf(reader);
    // A reader's second run in one cycle (its first was the cycle before's, run late) joins nothing:
    // counted again, it would have the cycle played before another reader ran in it.
    if ((m_ran & bitOf(reader)) != 0)
        return;
    m_ran |= bitOf(reader);
    if (m_ran != m_running)
        return;
    for (Player* player : m_players) {
        if (player)
            player->readersRan(frames, clock);
    }
}

} // namespace hal::pipewire
