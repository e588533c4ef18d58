/*
 * Checks the rules for what can still play when devices and programs come and go, on plain values
 * without a controller. Chosen outputs are first filtered by what is present; a source may then be
 * taken if a destination it feeds still has such an output. An application source whose process is
 * gone moves to another playing process with the same identity.
 */
#include "app/chain/MixPresence.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Only these two outputs exist in the tests below; x and y stand for chosen outputs that are gone.
const QSet<QString> kPresent { "a", "b" };

TEST(MixPresence, PlayableOutputsAreThePresentOnesInSelectionOrder)
{
    // Lost means that something was chosen and nothing of it is present. An empty choice is
    // therefore not lost, and neither is b, x, a, where two remain. A repeated output is returned
    // once.
    const struct {
        QStringList chosen;
        QStringList playable;
        bool lost;
    } cases[] = {
        { {}, {}, false },
        { { "a" }, { "a" }, false },
        { { "x" }, {}, true },
        { { "b", "x", "a" }, { "b", "a" }, false },
        { { "a", "a", "x" }, { "a" }, false },
        { { "x", "y" }, {}, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MixPresence::playableOutputs(c.chosen, kPresent), c.playable)
            << c.chosen.join(',').toStdString();
        EXPECT_EQ(MixPresence::hasLostOutputs(c.chosen, kPresent), c.lost)
            << c.chosen.join(',').toStdString();
    }
}

TEST(MixPresence, ASourceIsTakenWhileOneOfItsDestinationsCanPlay)
{
    auto destination = [](QString id, QStringList outputs) {
        MixDestination d;
        d.id = std::move(id);
        d.outputUIDs = std::move(outputs);
        return d;
    };
    // One destination for each situation: main and send.3 lost their only output, send.1 kept one
    // of two, and send.2 never had one.
    const std::vector<MixDestination> destinations { destination("main", { "x" }),
        destination("send.1", { "a", "x" }), destination("send.2", {}), destination("send.3", { "y" }) };
    const struct {
        QSet<QString> feeds;
        bool taken;
    } cases[] = {
        { { "main" }, false }, // its only destination lost its output
        { { "main", "send.3" }, false },
        { { "main", "send.1" }, true }, // heard through Send 1
        { { "send.2" }, false }, // no output chosen: it would be heard nowhere either
        { { "send.2", "send.1" }, true },
        { {}, true }, // routed nowhere: left as it is
        { { "send.9" }, true }, // a destination that does not exist counts for nothing
        { { "send.9", "main" }, false },
    };
    for (const auto& c : cases) {
        MixChannel channel;
        channel.destinationIDs = c.feeds;
        EXPECT_EQ(MixPresence::mayTake(channel, destinations, kPresent), c.taken)
            << QStringList(c.feeds.begin(), c.feeds.end()).join(',').toStdString();
    }
}

TEST(MixPresence, AnApplicationSourceFollowsAProgramOfTheSameApplication)
{
    // The first number is the one the cases compare with, the first flag marks a process that
    // plays, and the second one that records. Process 5 is not listed, so cases that start from it
    // look for a successor.
    const QList<AudioProcessInfo> processes {
        { 10, 100, QString("org.example.player"), false, false },
        { 11, 101, QString("org.example.player"), true, false },
        { 12, 102, QString("org.example.other"), true, false },
        { 15, 105, QString("org.example.recorder"), false, true },
        { 16, 106, QString("org.example.recorder"), false, false },
        { 17, 107, QString("org.example.both"), true, true },
        { 13, 103, std::nullopt, true, false },
        { 14, 104, QString("org.example.self"), true, false },
    };
    const struct {
        const char* what;
        std::uint32_t current;
        QString identity;
        QSet<std::uint32_t> taken;
        std::optional<std::uint32_t> own;
        std::optional<std::uint32_t> followed;
    } cases[] = {
        { "still listed", 12, "org.example.other", {}, {}, 12u },
        { "a playing one", 5, "org.example.player", {}, {}, 11u },
        { "never one that does not play", 5, "org.example.player", { 11 }, {}, std::nullopt },
        { "never one that only records", 5, "org.example.recorder", {}, {}, std::nullopt },
        { "one that plays and records", 5, "org.example.both", {}, {}, 17u },
        { "the one it follows, though it stopped", 10, "org.example.player", {}, {}, 10u },
        { "none of that application", 5, "org.example.gone", {}, {}, std::nullopt },
        { "no identity", 5, "", {}, {}, std::nullopt },
        { "never this process", 5, "org.example.self", {}, 14u, std::nullopt },
    };
    // A listed process is kept even when silent: 10 stays although 11 plays. A successor must
    // play, share a non-empty identity, not be taken and not be this process, so with 11 taken the
    // silent 10 is no substitute.
    for (const auto& c : cases)
        EXPECT_EQ(MixPresence::followedProcess(c.current, c.identity, processes, c.taken, c.own), c.followed)
            << c.what;
}

TEST(MixPresence, NamesAreJoinedAsASentenceWould)
{
    EXPECT_EQ(MixPresence::joinedNames({}), "");
    EXPECT_EQ(MixPresence::joinedNames({ "A" }), "A");
    EXPECT_EQ(MixPresence::joinedNames({ "A", "B" }), "A and B");
    // The last two names are joined by "and" with no comma before it; commas separate only the
    // earlier ones.
    EXPECT_EQ(MixPresence::joinedNames({ "A", "B", "C" }), "A, B and C");
}

} // namespace
} // namespace olbrix
