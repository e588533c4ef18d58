/*
 * Feeds the decoder event lists, some from the builder and some written byte by byte, and compares
 * the events as text. The decoder walks the declared packets in order, steps over messages it does
 * not take and stops where the bytes end, whatever the counts claim. The hand-written lists
 * consist of header followed by putPacket calls, which must come in that order because both simply
 * append.
 */
#include "app/midi/MidiEventListDecoder.h"

#include "app/midi/MidiControlService.h"
#include "platform/midi/EventList.h"

#include <cstring>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

std::uint32_t note(std::uint8_t channelNibble, std::uint8_t key, std::uint8_t velocity = 100)
{
    return midi::midi1ChannelVoice(0, 9, channelNibble, key, velocity);
}

// Decodes and describes in one step, so a failed comparison shows readable events. It also checks
// that every event is addressed to the studio bank.
std::vector<QString> texts(std::span<const std::byte> list)
{
    std::vector<QString> out;
    for (const auto& event : MidiEventListDecoder::decode(list)) {
        EXPECT_EQ(event.address.bank, MasterBank::studio);
        out.push_back(MidiControlService::describe(event));
    }
    return out;
}

void putU32(std::vector<std::byte>& bytes, std::uint32_t value)
{
    // Copies the value in the machine's own byte order, as the list holds its words in memory.
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

// A packet written by hand, so that its declared word count may lie.
void putPacket(
    std::vector<std::byte>& bytes, std::uint32_t declaredWords, const std::vector<std::uint32_t>& words)
{
    // A packet starts with twelve bytes: two words left at zero here, then the word count. The
    // count is written as given and may differ from the words that follow.
    putU32(bytes, 0);
    putU32(bytes, 0);
    putU32(bytes, declaredWords);
    for (auto w : words)
        putU32(bytes, w);
}

std::vector<std::byte> header(std::uint32_t packets)
{
    std::vector<std::byte> bytes;
    putU32(bytes, 1);
    putU32(bytes, packets);
    return bytes;
}

TEST(MidiEventListDecoder, DecodesEveryPacketInOrderAndStepsOverOtherMessages)
{
    // Message length comes from the top four bits of a word. 0x40903C00 starts a two-word message,
    // so 0x20903C64 must be skipped with it; read alone it would pass for note 60 with velocity
    // 100.
    const auto list = midi::EventListBuilder()
                          .add(0, { note(0, 60), 0x10F80000u /* system: clock */, note(0, 61, 0) })
                          .add(0,
                              { 0x40903C00u, 0x20903C64u /* second word of a MIDI 2.0 note */,
                                  midi::midi1ChannelVoice(3, 11, 2, 7, 64) })
                          .add(0,
                              { midi::midi1ChannelVoice(0, 8, 0, 60, 0),
                                  midi::midi1ChannelVoice(0, 12, 0, 5, 99), note(15, 62, 1) })
                          .bytes();
    EXPECT_EQ(texts(list),
        (std::vector<QString> {
            "ch 1 · note 60 vel 100", "ch 3 · CC7 = 64", "ch 1 · program 5", "ch 16 · note 62 vel 1" }));
}

TEST(MidiEventListDecoder, OnlyTheFirst64WordsOfAPacketAreExamined)
{
    // Index 63 is the 64th word and is read; index 64 is one too many. The second packet must
    // still be found after all 70 words, not after the 64 examined.
    std::vector<std::uint32_t> words(70, 0);
    words[63] = note(0, 60);
    words[64] = note(0, 61);
    auto list = header(2);
    putPacket(list, 70, words);
    putPacket(list, 1, { note(0, 62) });
    EXPECT_EQ(texts(list), (std::vector<QString> { "ch 1 · note 60 vel 100", "ch 1 · note 62 vel 100" }));
}

TEST(MidiEventListDecoder, MalformedListsAreReadOnlyAsFarAsTheyGo)
{
    struct Case {
        const char* what;
        std::vector<std::byte> list;
        std::vector<QString> expected;
    };
    auto shortHeader = header(1);
    // A full list header takes eight bytes, so six cut into the packet count.
    shortHeader.resize(6);
    auto noPacket = header(3);
    auto cutPacketHeader = header(1);
    putU32(cutPacketHeader, 0);
    putU32(cutPacketHeader, 0);
    auto overlong = header(1);
    // Four times this count does not fit in 32 bits, so a size computed that way would wrap. The
    // two words present are still decoded.
    putPacket(overlong, 0xFFFFFFFFu, { note(0, 60), note(0, 61) });
    auto overlongThenMore = header(2);
    putPacket(overlongThenMore, 5, { note(0, 60) });
    auto cutWord = header(1);
    putPacket(cutWord, 2, { note(0, 60) });
    // One byte of the second declared word: the whole word before it counts, the fragment does
    // not.
    cutWord.push_back(std::byte { 0x64 });
    auto hugeCount = header(0xFFFFFFFFu);
    putPacket(hugeCount, 1, { note(0, 63) });

    const Case cases[] = {
        { "empty", {}, {} },
        { "header cut short", shortHeader, {} },
        { "packets declared, none there", noPacket, {} },
        { "packet header cut short", cutPacketHeader, {} },
        { "word count far past the end", overlong, { "ch 1 · note 60 vel 100", "ch 1 · note 61 vel 100" } },
        { "word count past the end, packet count too", overlongThenMore, { "ch 1 · note 60 vel 100" } },
        { "last word cut short", cutWord, { "ch 1 · note 60 vel 100" } },
        { "packet count far past the end", hugeCount, { "ch 1 · note 63 vel 100" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(c.list), c.expected) << c.what;
}

TEST(MidiEventListDecoder, AListOfRejectedWordsGivesNothing)
{
    // Rejected here are a note-on with velocity 0, a note-off even with velocity 64, a system
    // message and a pitch bend (status 14).
    const auto list = midi::EventListBuilder()
                          .add(0,
                              { note(0, 60, 0), midi::midi1ChannelVoice(0, 8, 0, 60, 64), 0x10F80000u,
                                  midi::midi1ChannelVoice(0, 14, 0, 0, 64) })
                          .bytes();
    EXPECT_TRUE(MidiEventListDecoder::decode(list).empty());
}

} // namespace
} // namespace olbrix
