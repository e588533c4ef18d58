#pragma once

#include "platform/hal/pipewire/PipeWireStream.h"

#include <array>
#include <cstdint>

struct pw_loop;

namespace hal::pipewire {

/// When an aggregate that plays to several outputs plays a graph cycle. PipeWire runs a playback
/// stream that nothing feeds at the start of the cycle, before the streams that capture the taps
/// run (after the programs they read); so the outputs play at once only what the taps held the cycle
/// before. Such an aggregate instead plays after every tap reader of this process has run in the
/// cycle, from the last reader's callback; a stream of its own at the cycle's start plays it there
/// while no reader runs, and once the readers missed more than a few cycles in a row, until they
/// all run again in one. Each cycle is played once.
class PlayerTurn {
public:
    /// Cycles in a row the readers may miss (each left unplayed) before the start plays on, and
    /// the time they may miss at small cycles: after a stall of a few milliseconds the readers
    /// catch up within the cycle, and the start played then would put every input a cycle behind.
    static constexpr std::uint32_t kMissedCycles = 2;
    static constexpr double kMissedSeconds = 0.005;
    /// How many cycles of `frames` at `rate` that lets the readers miss.
    static std::uint32_t missedAllowed(std::uint32_t frames, double rate) noexcept;

    /// At a cycle's start on the clock of `driver` (0: none known): play it now.
    bool atStart(std::uint32_t driver, std::uint32_t missedAllowed = kMissedCycles) noexcept;
    /// After every reader ran in that cycle: play it now (not yet played).
    bool afterReaders(std::uint32_t driver, std::uint64_t position, std::uint32_t frames) noexcept;
    /// The readers changed: play at the cycle's start until they all run in one cycle again.
    void readersChanged() noexcept
    {
        m_joined = false;
        m_readersRan = false;
        m_missed = 0;
    }
    void played(std::uint32_t driver, std::uint64_t position, std::uint32_t frames) noexcept;

private:
    bool m_joined = false;
    bool m_readersRan = false; // since the last start
    std::uint32_t m_missed = 0;
    std::uint32_t m_driver = 0;
    std::uint64_t m_playedUntil = 0;
};

/// The tap readers of this process and the aggregates that play after them. A cycle is joined once
/// every reader that runs has run in it, each counted once: a reader the graph ran late runs twice
/// in the next cycle, the late run first. A new reader is waited for from its first run on, so that
/// its stream's start does not hold the others' cycles. Registration runs on the control side (with
/// the PipeWire loop locked), synchronously on the data thread; the rest on the data thread.
class CycleJoin {
public:
    class Player {
    public:
        virtual ~Player() = default;
        /// Data thread: every reader ran in the cycle `clock` tells, of `frames`.
        virtual void readersRan(std::uint32_t frames, const StreamClock& clock) noexcept = 0;
        /// Data thread: a reader it waited for went.
        virtual void readersChanged() noexcept = 0;
    };

    static constexpr std::size_t kMaxPlayers = 8;
    /// Readers beyond this many are never waited for.
    static constexpr std::uint32_t kMaxReaders = 64;
    static constexpr std::uint32_t kNoReader = kMaxReaders;

    /// No loop: registration runs on the calling thread (the data thread's stand-in in tests).
    explicit CycleJoin(pw_loop* dataLoop = nullptr);

    /// Control side: a reader's slot (kNoReader when all are taken), and its leave.
    std::uint32_t addReader();
    void removeReader(std::uint32_t reader);
    /// Control side: false when too many play (that one then plays at its cycles' start).
    bool addPlayer(Player& player);
    void removePlayer(Player& player);

    /// Data thread: a reader ran its cycle.
    void readerRan(std::uint32_t reader, std::uint32_t frames, const StreamClock& clock) noexcept;

private:
    template <typename Change> void onDataThread(Change change);
    void tellReadersChanged() noexcept;

    pw_loop* m_dataLoop = nullptr;
    // Data thread's, one bit a reader: the slots taken, the readers that ran once, those that ran
    // in the cycle at `m_position` of `m_driver`.
    std::uint64_t m_taken = 0;
    std::uint64_t m_running = 0;
    std::uint64_t m_ran = 0;
    std::array<Player*, kMaxPlayers> m_players {};
    std::uint32_t m_driver = 0;
    std::uint64_t m_position = 0;
};

} // namespace hal::pipewire
