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

// Each cycle: the player's start, then the readers that run in it.
struct JoinCase {
    const char* name;
    std::uint32_t readers;
    // Per cycle, how many of the readers run in it.
    std::vector<std::uint32_t> running;
    std::vector<std::string> plays;
};

// Every cycle is played once: at its start while the readers do not all run in one cycle, after
// the last of them once they do; a cycle they miss is left unplayed, and at the start again once
// they missed more than two in a row.
TEST(CycleJoin, APlayerPlaysEachCycleOnceAfterEveryReaderWhenTheyAllRun)
{
    const std::vector<JoinCase> cases {
        { "no reader", 0, { 0, 0, 0 }, { "start 0", "start 256", "start 512" } },
        { "one reader", 1, { 1, 1, 1 }, { "start 0", "readers 256", "readers 512" } },
        { "two readers", 2, { 2, 2, 2 }, { "start 0", "readers 256", "readers 512" } },
        { "one of two runs", 2, { 1, 1, 1 }, { "start 0", "start 256", "start 512" } },
        { "a reader comes late", 1, { 0, 0, 1, 1 }, { "start 0", "start 256", "start 512", "readers 768" } },
        { "a cycle missed", 1, { 1, 1, 0, 1, 1 },
            { "start 0", "readers 256", "readers 768", "readers 1024" } },
        { "readers gone", 1, { 1, 1, 0, 0, 0, 0, 1, 1 },
            { "start 0", "readers 256", "start 1280", "start 1536", "readers 1792" } },
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        CycleJoin join;
        NotingPlayer player;
        ASSERT_TRUE(join.addPlayer(player));
        for (std::uint32_t i = 0; i < c.readers; ++i)
            join.addReader();
        for (std::size_t cycle = 0; cycle < c.running.size(); ++cycle) {
            const std::uint64_t position = cycle * kJoinCycle;
            player.atStart(kJoinDriver, position);
            for (std::uint32_t r = 0; r < c.running[cycle]; ++r)
                join.readerRan(kJoinCycle, cycleAt(position));
        }
        EXPECT_EQ(player.plays, c.plays);
    }
}

// A reader that leaves, or a graph without a position, sends the player back to the cycle's start
// at once, without a cycle left unplayed.
TEST(CycleJoin, APlayerGoesBackToTheStartWithoutAGap)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    join.addReader();
    for (std::uint64_t position : { 0u, 256u }) {
        player.atStart(kJoinDriver, position);
        join.readerRan(kJoinCycle, cycleAt(position));
    }
    join.removeReader();
    player.atStart(kJoinDriver, 512);
    join.readerRan(kJoinCycle, cycleAt(512));
    player.atStart(0, 0);
    EXPECT_EQ(player.plays, (std::vector<std::string> { "start 0", "readers 256", "start 512", "start 0" }));

    join.removePlayer(player);
    join.addReader();
    player.plays.clear();
    join.readerRan(kJoinCycle, cycleAt(768));
    EXPECT_TRUE(player.plays.empty());
}

// A new driver starts other positions: the readers that ran the cycle before still play its first.
TEST(CycleJoin, ANewDriversFirstCycleStillPlaysAfterTheReaders)
{
    CycleJoin join;
    NotingPlayer player;
    ASSERT_TRUE(join.addPlayer(player));
    join.addReader();
    for (const auto& [driver, position] : { std::pair { kJoinDriver, 0u }, std::pair { kJoinDriver, 256u },
             std::pair { 40u, 9000u }, std::pair { 40u, 9256u } }) {
        player.atStart(driver, position);
        join.readerRan(kJoinCycle, cycleAt(position, driver));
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
