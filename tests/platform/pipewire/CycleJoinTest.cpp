#include "platform/hal/pipewire/CycleJoin.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hal::pipewire::CycleJoin;
using hal::pipewire::PlayerTurn;
using hal::pipewire::StreamClock;

constexpr std::uint32_t kJoinDriver = 35;
constexpr std::uint32_t kJoinCycle = 256;

// A player that plays where its turn says, and notes at which point of each cycle it did.
struct NotingPlayer final : CycleJoin::Player {
    PlayerTurn turn;
    std::vector<std::string> plays;

    void atStart(std::uint32_t driver, std::uint64_t position)
    {
        if (turn.atStart(driver)) {
            turn.played(driver, position, kJoinCycle);
            plays.push_back("start " + std::to_string(position));
        }
    }
    void readersRan(std::uint32_t frames, const StreamClock& clock) noexcept override
    {
        if (turn.afterReaders(clock.driver, clock.position, frames)) {
            turn.played(clock.driver, clock.position, frames);
            plays.push_back("readers " + std::to_string(clock.position));
        }
    }
    void readersChanged() noexcept override { turn.readersChanged(); }
};

StreamClock cycleAt(std::uint64_t position, std::uint32_t driver = kJoinDriver)
{
    StreamClock clock;
    clock.position = position;
    clock.driver = driver;
    return clock;
}

// Each cycle: the player's start, then the readers that run in it, in order ("ab": reader a, then b).
struct JoinCase {
    const char* name;
    std::uint32_t readers;
    std::vector<std::string> running;
    std::vector<std::string> plays;
};

// Each reader's slot, by letter.
std::vector<std::uint32_t> addReaders(CycleJoin& join, std::uint32_t count)
{
    std::vector<std::uint32_t> slots;
    for (std::uint32_t i = 0; i < count; ++i)
        slots.push_back(join.addReader());
    return slots;
}

// Every cycle is played once: at its start while no reader runs, after the last of those that run
// once they all run in one cycle; a cycle they miss is left unplayed, and at the start again once
// they missed more than two in a row. A reader that never ran is not waited for; one that ran late
// runs twice in the next cycle and counts once there.
TEST(CycleJoin, APlayerPlaysEachCycleOnceAfterEveryReaderWhenTheyAllRun)
{
    const std::vector<JoinCase> cases {
        { "no reader", 0, { "", "", "" }, { "start 0", "start 256", "start 512" } },
        { "one reader", 1, { "a", "a", "a" }, { "start 0", "readers 256", "readers 512" } },
        { "two readers", 2, { "ab", "ba", "ab" }, { "start 0", "readers 256", "readers 512" } },
        { "one of two never runs", 2, { "a", "a", "a" }, { "start 0", "readers 256", "readers 512" } },
        { "one of two stops", 2, { "ab", "ab", "a", "a", "a", "a" },
            { "start 0", "readers 256", "start 1280" } },
        { "a reader comes late", 1, { "", "", "a", "a" },
            { "start 0", "start 256", "start 512", "readers 768" } },
        { "a cycle missed", 1, { "a", "a", "", "a", "a" },
            { "start 0", "readers 256", "readers 768", "readers 1024" } },
        { "a reader run late", 2, { "ab", "ab", "a", "bba", "ab" },
            { "start 0", "readers 256", "readers 768", "readers 1024" } },
        { "readers gone", 1, { "a", "a", "", "", "", "", "a", "a" },
            { "start 0", "readers 256", "start 1280", "start 1536", "readers 1792" } },
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        CycleJoin join;
        NotingPlayer player;
        ASSERT_TRUE(join.addPlayer(player));
        const auto slots = addReaders(join, c.readers);
        for (std::size_t cycle = 0; cycle < c.running.size(); ++cycle) {
            const std::uint64_t position = cycle * kJoinCycle;
            player.atStart(kJoinDriver, position);
            for (const char reader : c.running[cycle])
                join.readerRan(slots[std::size_t(reader - 'a')], kJoinCycle, cycleAt(position));
        }
        EXPECT_EQ(player.plays, c.plays);
    }
}

// At small cycles the readers may miss 5 ms before the start plays on, never fewer than two cycles.
TEST(CycleJoin, ReadersMayMissFiveMillisecondsOfSmallCycles)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> allowed { { 32, 8 }, { 64, 4 }, { 128, 2 },
        { 256, 2 }, { 1024, 2 }, { 0, 2 } };
    for (const auto& [frames, cycles] : allowed)
        EXPECT_EQ(PlayerTurn::missedAllowed(frames, 48000.0), cycles) << frames;
    EXPECT_EQ(PlayerTurn::missedAllowed(64, 0.0), PlayerTurn::kMissedCycles);

    // A stall of four 64-frame cycles: the cycle the readers catch up in plays after them.
    PlayerTurn turn;
    EXPECT_TRUE(turn.atStart(kJoinDriver, 4));
    turn.played(kJoinDriver, 0, 64);
    EXPECT_FALSE(turn.afterReaders(kJoinDriver, 0, 64));
    for (std::uint64_t position = 64; position <= 256; position += 64)
        EXPECT_FALSE(turn.atStart(kJoinDriver, 4)) << position;
    EXPECT_TRUE(turn.afterReaders(kJoinDriver, 256, 64));
    turn.played(kJoinDriver, 256, 64);
    EXPECT_FALSE(turn.atStart(kJoinDriver, 2));
    for (int missed = 0; missed < 2; ++missed)
        EXPECT_FALSE(turn.atStart(kJoinDriver, 2));
    EXPECT_TRUE(turn.atStart(kJoinDriver, 2)) << "a third cycle missed at larger cycles";
}

// A reader run late counts once in the cycle it runs twice in: the cycle plays after the others.
TEST(CycleJoin, ALateReadersSecondRunDoesNotPlayTheCycleBeforeTheOthers)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    const auto slots = addReaders(join, 2);
    for (const std::uint64_t position : { 0u, 256u }) {
        player.atStart(kJoinDriver, position);
        for (const std::uint32_t slot : slots)
            join.readerRan(slot, kJoinCycle, cycleAt(position));
    }
    player.atStart(kJoinDriver, 512);
    join.readerRan(slots[1], kJoinCycle, cycleAt(512));
    join.readerRan(slots[1], kJoinCycle, cycleAt(512));
    EXPECT_EQ(player.plays, (std::vector<std::string> { "start 0", "readers 256" }));
    join.readerRan(slots[0], kJoinCycle, cycleAt(512));
    EXPECT_EQ(player.plays, (std::vector<std::string> { "start 0", "readers 256", "readers 512" }));
}

// A new reader is waited for from its first run: until then the others' cycles play after them,
// never at the start (which would put every tap read a cycle behind the output).
TEST(CycleJoin, ANewReaderIsWaitedForFromItsFirstRun)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    const std::uint32_t first = join.addReader();
    std::uint32_t second = CycleJoin::kNoReader;
    for (std::uint64_t cycle = 0; cycle < 6; ++cycle) {
        const std::uint64_t position = cycle * kJoinCycle;
        if (cycle == 2)
            second = join.addReader();
        player.atStart(kJoinDriver, position);
        if (cycle == 5) // the new reader's cycle ends before the first reader's
            join.readerRan(second, kJoinCycle, cycleAt(position));
        join.readerRan(first, kJoinCycle, cycleAt(position));
        if (cycle == 5) {
            EXPECT_EQ(player.plays.back(), "readers 1280");
        }
        if (cycle == 4) // its first run, after the first reader's
            join.readerRan(second, kJoinCycle, cycleAt(position));
    }
    EXPECT_EQ(player.plays,
        (std::vector<std::string> {
            "start 0", "readers 256", "readers 512", "readers 768", "readers 1024", "readers 1280" }));
    std::vector<std::uint32_t> more;
    for (std::uint32_t i = 2; i < CycleJoin::kMaxReaders; ++i)
        more.push_back(join.addReader());
    EXPECT_EQ(join.addReader(), CycleJoin::kNoReader);
    join.removeReader(more.back());
    EXPECT_EQ(join.addReader(), more.back());
}

// A reader that leaves, or a graph without a position, sends the player back to the cycle's start
// at once, without a cycle left unplayed.
TEST(CycleJoin, APlayerGoesBackToTheStartWithoutAGap)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    const std::uint32_t reader = join.addReader();
    for (std::uint64_t position : { 0u, 256u }) {
        player.atStart(kJoinDriver, position);
        join.readerRan(reader, kJoinCycle, cycleAt(position));
    }
    join.removeReader(reader);
    player.atStart(kJoinDriver, 512);
    join.readerRan(reader, kJoinCycle, cycleAt(512));
    player.atStart(0, 0);
    EXPECT_EQ(player.plays, (std::vector<std::string> { "start 0", "readers 256", "start 512", "start 0" }));

    join.removePlayer(player);
    const std::uint32_t again = join.addReader();
    player.plays.clear();
    join.readerRan(again, kJoinCycle, cycleAt(768));
    EXPECT_TRUE(player.plays.empty());
}

// A new driver starts other positions: the readers that ran the cycle before still play its first.
TEST(CycleJoin, ANewDriversFirstCycleStillPlaysAfterTheReaders)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    const std::uint32_t reader = join.addReader();
    for (const auto& [driver, position] : { std::pair { kJoinDriver, 0u }, std::pair { kJoinDriver, 256u },
             std::pair { 40u, 9000u }, std::pair { 40u, 9256u } }) {
        player.atStart(driver, position);
        join.readerRan(reader, kJoinCycle, cycleAt(position, driver));
    }
    EXPECT_EQ(player.plays,
        (std::vector<std::string> { "start 0", "readers 256", "readers 9000", "readers 9256" }));
}

TEST(CycleJoin, TakesAFixedNumberOfPlayers)
{
    CycleJoin join;
    std::vector<NotingPlayer> players(CycleJoin::kMaxPlayers + 1);
    for (std::size_t i = 0; i < CycleJoin::kMaxPlayers; ++i)
        EXPECT_TRUE(join.addPlayer(players[i]));
    EXPECT_FALSE(join.addPlayer(players.back()));
    join.removePlayer(players.front());
    EXPECT_TRUE(join.addPlayer(players.back()));
}

} // namespace
