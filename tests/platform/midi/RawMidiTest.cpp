/*
 * Checks the parser that turns raw MIDI bytes, stamped per event, into event lists of
 * channel-voice words. Expected results are written as packets, and packetsOf() reads the produced
 * list back into the same form for comparison. The table covers single streams: running status,
 * real-time bytes, system exclusive and truncated messages. The tests after it cover the split
 * into several packets and the separate state kept for each source.
 */
#include "platform/midi/RawMidi.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Equality covers the time stamp as well as the words, so a message decoded correctly but stamped
// with the wrong event fails.
struct Packet {
    std::uint64_t timeStamp;
    std::vector<std::uint32_t> words;
    friend bool operator==(const Packet&, const Packet&) = default;
};

// Reads a list back with the layout EventList.h describes.
std::vector<Packet> packetsOf(const midi::EventListBuilder& list)
{
    // Walks the bytes packet by packet: an 8-byte stamp, a 4-byte word count, then the words. The
    // values are copied out with memcpy because packets are packed to 4 bytes: after a first
    // packet of two words, the next stamp lies at 8 + 12 + 8 = 28, which is no multiple of 8.
    const auto bytes = list.bytes();
    std::vector<Packet> packets;
    std::size_t at = midi::kEventListHeaderBytes;
    for (std::uint32_t i = 0; i < list.packetCount(); ++i) {
        Packet packet {};
        std::uint32_t count = 0;
        std::memcpy(&packet.timeStamp, bytes.data() + at, 8);
        std::memcpy(&count, bytes.data() + at + 8, 4);
        at += midi::kEventPacketHeaderBytes;
        packet.words.resize(count);
        std::memcpy(packet.words.data(), bytes.data() + at, count * 4);
        at += count * 4;
        packets.push_back(packet);
    }
    // Ending exactly at the last byte shows that the counts add up and nothing trails the final
    // packet.
    EXPECT_EQ(at, bytes.size());
    return packets;
}

std::uint32_t voice(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0)
{
    // Splits the status byte as the wire has it: 0xC4 becomes kind 0xC on channel 4. Messages with
    // one data byte leave the second at 0.
    return midi::midi1ChannelVoice(0, status >> 4, status & 0xF, data1, data2);
}

// An event's index is added to 1000 for its stamp. A packet carries the stamp of the event that
// completes the message, so a note split over events 0, 1 and 2 is expected at 1002.
struct StreamCase {
    const char* what;
    std::vector<Bytes> events; // each event stamped with its index
    std::vector<Packet> expected;
};

class RawMidiStream : public ::testing::TestWithParam<StreamCase> { };

TEST_P(RawMidiStream, DecodesToChannelVoicePackets)
{
    const auto& param = GetParam();
    std::vector<midi::RawMidiEvent> events;
    for (std::size_t i = 0; i < param.events.size(); ++i)
        events.push_back({ 1000 + i, param.events[i] });
    // The parser keeps partial messages and running status between events, so each case starts
    // with a new one.
    midi::RawMidiParser parser;
    EXPECT_EQ(packetsOf(midi::eventListFromRaw(parser, events)), param.expected);
}

// Two rules decide most of the mixed cases. Real-time bytes (0xF8 and above) leave a message and
// running status untouched, while other system messages end running status, so data bytes after
// them are dropped until a new channel status comes.
INSTANTIATE_TEST_SUITE_P(Cases, RawMidiStream,
    ::testing::Values(StreamCase { "note on", { { 0x90, 60, 100 } }, { { 1000, { voice(0x90, 60, 100) } } } },
        StreamCase {
            "control change on channel 1", { { 0xB0, 7, 64 } }, { { 1000, { voice(0xB0, 7, 64) } } } },
        StreamCase { "program change takes one data byte", { { 0xC4, 5, 0xC4, 6 } },
            { { 1000, { voice(0xC4, 5), voice(0xC4, 6) } } } },
        StreamCase { "running status", { { 0x90, 60, 100, 62, 90, 64, 0 } },
            { { 1000, { voice(0x90, 60, 100), voice(0x90, 62, 90), voice(0x90, 64, 0) } } } },
        StreamCase { "running status across events", { { 0xB2, 7, 1 }, { 7, 2 } },
            { { 1000, { voice(0xB2, 7, 1) } }, { 1001, { voice(0xB2, 7, 2) } } } },
        StreamCase { "clock inside a note on", { { 0x90, 0xF8, 60, 0xF8, 100 } },
            { { 1000, { voice(0x90, 60, 100) } } } },
        StreamCase { "active sensing and reset between running-status messages",
            { { 0x90, 60, 100, 0xFE, 61, 0xFF, 101 } },
            { { 1000, { voice(0x90, 60, 100), voice(0x90, 61, 101) } } } },
        StreamCase { "message split across events", { { 0x90 }, { 60 }, { 100 } },
            { { 1002, { voice(0x90, 60, 100) } } } },
        StreamCase { "system exclusive skipped, its data never read as notes",
            { { 0xF0, 0x7E, 60, 100, 0xF7, 0xB0, 7, 9 } }, { { 1000, { voice(0xB0, 7, 9) } } } },
        StreamCase {
            "system exclusive over several events", { { 0xF0, 1, 2 }, { 3, 60, 100 }, { 0xF7 } }, {} },
        StreamCase { "system exclusive ends running status", { { 0x90, 60, 100, 0xF0, 0xF7, 61, 100 } },
            { { 1000, { voice(0x90, 60, 100) } } } },
        StreamCase { "a status ends an unterminated system exclusive", { { 0xF0, 1, 2, 0x80, 60, 0 } },
            { { 1000, { voice(0x80, 60, 0) } } } },
        StreamCase { "song position's data skipped", { { 0xF2, 0x10, 0x20, 60, 100 } }, {} },
        StreamCase { "data without a status dropped", { { 60, 100, 7 } }, {} },
        StreamCase { "a new status abandons a truncated message", { { 0x90, 60, 0xB0, 7, 64 } },
            { { 1000, { voice(0xB0, 7, 64) } } } },
        StreamCase { "truncated at the end makes nothing", { { 0x90, 60 } }, {} },
        StreamCase { "empty events", { {}, {} }, {} },
        StreamCase { "pitch bend and channel pressure", { { 0xEF, 0, 64, 0xD1, 90 } },
            { { 1000, { voice(0xEF, 0, 64), voice(0xD1, 90) } } } }),
    [](const auto& info) {
        // GoogleTest allows no spaces or punctuation in parameter names, so "note on" becomes
        // "note_on". The results must also differ from each other, so two descriptions may not
        // vary in punctuation alone.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(RawMidi, AnEventOfMoreMessagesThanAPacketHoldsMakesMorePackets)
{
    // One status byte followed by 70 data pairs: running status makes 70 note-ons, more than one
    // packet takes and few enough for two.
    Bytes bytes { 0x90 };
    for (int i = 0; i < 70; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
        bytes.push_back(100);
    }
    const std::vector<midi::RawMidiEvent> events { { 7, bytes } };
    midi::RawMidiParser parser;
    const auto packets = packetsOf(midi::eventListFromRaw(parser, events));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].words.size(), midi::kMaxPacketWords);
    EXPECT_EQ(packets[1].words.size(), 70 - midi::kMaxPacketWords);
    // The overflow packet repeats the event's stamp, since all its messages arrived together.
    EXPECT_EQ(packets[1].timeStamp, 7u);
    EXPECT_EQ(packets[1].words.back(), voice(0x90, 69, 100));
}

// Two sources interleave partial messages and running status: each one's bytes complete only its
// own messages, and a source whose port is given to another starts afresh.
TEST(RawMidi, EachSourceKeepsItsOwnPartialMessageAndRunningStatus)
{
    const struct {
        std::uint32_t source;
        Bytes bytes;
    } events[] = {
        { 0, { 0x90, 60 } }, // half a note-on
        { 1, { 0xB0, 7 } }, // half a control change
        { 0, { 100 } }, // completes the note-on
        { 1, { 64, 10 } }, // completes the control change, running status begins another
        { 0, { 62, 90 } }, // running status: a note-on
        { 1, { 20 } }, // completes CC 10
        { 2, { 30, 40 } }, // a third source never sent a status: dropped
        { 200, { 0x90, 1, 1 } }, // a source out of range: dropped
    };
    midi::RawMidiSources sources;
    midi::EventListBuilder list;
    std::uint64_t time = 0;
    // The stamp is incremented before use, so the rows carry times 1 to 8. The four finished
    // messages are expected at 3 to 6, the times of the rows that completed them.
    for (const auto& event : events)
        sources.read(list, event.source, { ++time, event.bytes });
    EXPECT_EQ(packetsOf(list),
        (std::vector<Packet> { { 3, { voice(0x90, 60, 100) } }, { 4, { voice(0xB0, 7, 64) } },
            { 5, { voice(0x90, 62, 90) } }, { 6, { voice(0xB0, 10, 20) } } }));

    midi::EventListBuilder after;
    sources.read(after, 0, { 10, Bytes { 0x90, 61 } });
    // Without this reset the 100 that follows would complete the note-on for key 61.
    sources.reset(0);
    sources.read(after, 0, { 11, Bytes { 100 } });
    sources.read(after, 1, { 12, Bytes { 0xB0 } });
    // Likewise for all sources at once: with the 0xB0 still remembered, 1 and 2 would make a
    // control change.
    sources.resetAll();
    sources.read(after, 1, { 13, Bytes { 1, 2 } });
    EXPECT_TRUE(packetsOf(after).empty()) << "what was left unfinished is forgotten";
}

} // namespace
