/*
 * Tests the path from raw MIDI words to bus events, and the addressing those events use. The first
 * tests fix the numbering of banks, ports and channels; the next ones fix how many words a packet
 * takes, which single words decode to an event, and how a run of mixed packets is walked. The last
 * test covers events read from JSON, where the throwing decoder and the one that returns its
 * failure must agree. The helpers word() and studio() build the input and the expected event, so
 * most cases are a pair of the two.
 */
#include "core/BusMIDI.h"

#include "core/BusEventDecoding.h"
#include "core/BusMap.h"
#include "core/JsonDecoding.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {

// Packs the fields from the top bits down: type at bit 28, group at 24, status at 20, channel at
// 16, then two data bytes. word(2, 0, 9, 0, 60, 100) is 0x20903C64. Nothing is masked, so a value
// too wide for its field would spill into the next one up.
constexpr std::uint32_t word(std::uint32_t type, std::uint32_t group, std::uint32_t status,
    std::uint32_t channel, std::uint32_t first, std::uint32_t second)
{
    return type << 28 | group << 24 | status << 20 | channel << 16 | first << 8 | second;
}

// Builds the event directly, without the range checks of BusEvent::create. Channels count from 1
// here but from 0 in word(), so channel 15 in a word is expected as 16.
BusEvent studio(std::int64_t channel, BusEvent::Kind kind, std::uint8_t number, std::uint8_t value)
{
    return BusEvent { { MasterBank::studio, channel }, kind, number, value };
}

} // namespace

TEST(MasterBank, Table)
{
    const char* labels[] = { "Studio", "Content", "Ops", "Exec", "Clock" };
    int raw = 0;
    for (const MasterBank bank : MasterBank::allCases()) {
        EXPECT_EQ(bank.rawValue(), raw);
        EXPECT_EQ(bank.label().toStdString(), labels[raw]);
        EXPECT_EQ(bank.portIndex(), raw + 1);
        // Each bank covers 16 global channels. Ops, with raw value 2, has port 3 and channels 33
        // to 48.
        EXPECT_EQ(bank.channelBase(), raw * 16 + 1);
        EXPECT_EQ(bank.channelEnd(), raw * 16 + 16);
        EXPECT_EQ(MasterBank::fromRawValue(raw), bank);
        ++raw;
    }
    EXPECT_EQ(MasterBank::fromRawValue(5), std::nullopt);
    EXPECT_EQ(MasterBank::fromRawValue(-1), std::nullopt);
}

TEST(BusVocabulary, ValidatingConstructorsAndGlobalChannels)
{
    EXPECT_EQ(BusAddress::create(MasterBank::studio, 0), std::nullopt);
    EXPECT_EQ(BusAddress::create(MasterBank::studio, 17), std::nullopt);
    ASSERT_TRUE(BusAddress::create(MasterBank::exec, 16));
    // Exec has raw value 3, so its channel 16 is 3 * 16 + 16 = 64.
    EXPECT_EQ(BusAddress::create(MasterBank::exec, 16)->globalChannel(), 64);

    const BusAddress address { MasterBank::studio, 1 };
    EXPECT_EQ(BusEvent::create(address, BusEvent::Kind::note, 128, 1), std::nullopt);
    EXPECT_EQ(BusEvent::create(address, BusEvent::Kind::note, 1, 128), std::nullopt);
    EXPECT_TRUE(BusEvent::create(address, BusEvent::Kind::note, 127, 127));

    // The two ends of the range and the first step into a second bank: 17 is Content's channel 1,
    // and 80 is the last channel of the fifth bank.
    const std::pair<std::int64_t, std::optional<BusAddress>> globals[] = {
        { 1, BusAddress { MasterBank::studio, 1 } },
        { 17, BusAddress { MasterBank::content, 1 } },
        { 80, BusAddress { MasterBank::clock, 16 } },
        { 0, std::nullopt },
        { 81, std::nullopt },
    };
    for (const auto& [global, expected] : globals)
        EXPECT_EQ(BusMap::address(global), expected) << global;
    EXPECT_EQ(BusMap::global(MasterBank::ops, 3), 35);
    EXPECT_EQ(BusMap::global(MasterBank::ops, 17), std::nullopt);
    EXPECT_EQ(BusMap::observer.globalChannel(), BusMap::totalChannels);
}

TEST(BusMIDI, WordCounts)
{
    const int expected[16] = { 1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4 };
    for (std::uint32_t type = 0; type < 16; ++type) {
        EXPECT_EQ(BusMIDI::wordCount(type), expected[type]) << type;
        // Only the low four bits of the type count, so 16 more changes nothing, and 0xFFFFFFF2
        // below is treated as type 2.
        EXPECT_EQ(BusMIDI::wordCount(type + 16), expected[type]) << type + 16;
    }
    EXPECT_EQ(BusMIDI::wordCount(0xFFFFFFF2u), 1);
}

TEST(BusMIDI, DecodesChannelVoiceWords)
{
    using K = BusEvent::Kind;
    // Only type 2 words decode, and their group is ignored. Data bytes are cut to seven bits: 188
    // becomes 60 and 255 becomes 127, while velocity 128 becomes 0, and a note with velocity 0
    // gives no event. A program change has no second data byte, so the 99 is dropped and its value
    // is 0.
    const std::pair<std::uint32_t, std::optional<BusEvent>> cases[] = {
        { word(2, 0, 9, 0, 60, 100), studio(1, K::note, 60, 100) },
        { word(2, 11, 9, 15, 60, 100), studio(16, K::note, 60, 100) },
        { word(2, 0, 9, 0, 60, 0), std::nullopt },
        { word(2, 0, 9, 0, 60, 128), std::nullopt },
        { word(2, 0, 8, 0, 60, 100), std::nullopt },
        { word(2, 0, 10, 0, 60, 100), std::nullopt },
        { word(2, 0, 13, 0, 60, 0), std::nullopt },
        { word(2, 0, 14, 0, 0, 64), std::nullopt },
        { word(4, 0, 9, 0, 60, 100), std::nullopt },
        { word(1, 0, 9, 0, 60, 100), std::nullopt },
        { word(2, 0, 11, 2, 7, 64), studio(3, K::cc, 7, 64) },
        { word(2, 0, 12, 0, 5, 99), studio(1, K::program, 5, 0) },
        { word(2, 0, 9, 0, 188, 255), studio(1, K::note, 60, 127) },
    };
    for (const auto& [w, expected] : cases)
        EXPECT_EQ(BusMIDI::event(w, MasterBank::studio), expected) << std::hex << w;
    // The bank comes from the caller, as the word itself does not carry one.
    const auto filed = BusMIDI::event(word(2, 0, 11, 0, 1, 2), MasterBank::exec);
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->address.bank, MasterBank::exec);
}

TEST(BusMIDI, WalksPacketsWithinTheGivenWords)
{
    using K = BusEvent::Kind;
    const std::uint32_t note = word(2, 0, 9, 0, 60, 100);
    const std::uint32_t cc = word(2, 0, 11, 0, 7, 1);
    // A MIDI 2.0 note whose second word looks like a MIDI 1.0 note must not decode as one.
    const std::uint32_t midi2[] = { word(4, 0, 9, 0, 60, 0), note };
    // A system-exclusive 8-byte packet (type 3, two words), then a 128-bit stream packet (type 15).
    const std::uint32_t mixed[] = { note, 0x30000000u, note, 0xF0000000u, note, note, note, cc };
    struct Case {
        std::vector<std::uint32_t> words;
        size_t prefix;
        std::vector<BusEvent> expected;
    };
    // In the full mixed run, word 0 is a note, words 1 and 2 are the type 3 packet, 3 to 6 the
    // type 15 packet, and 7 the controller change, so the notes inside the packets never show.
    // Types 5 and 11 need four and three words but get three and two here, so they give nothing.
    // The two pointers in braces select the vector's iterator-range constructor.
    const Case cases[] = {
        { { note, cc }, 2, { studio(1, K::note, 60, 100), studio(1, K::cc, 7, 1) } },
        { { midi2[0], midi2[1] }, 2, {} },
        { { mixed, mixed + 8 }, 8, { studio(1, K::note, 60, 100), studio(1, K::cc, 7, 1) } },
        // Cut short: the 128-bit packet's tail is missing, so it and what follows are dropped.
        { { mixed, mixed + 8 }, 6, { studio(1, K::note, 60, 100) } },
        { { 0x50000000u, note, note }, 3, {} },
        { { 0xB0000000u, note }, 2, {} },
        { { note }, 0, {} },
    };
    for (const auto& c : cases) {
        // The words handed over end at `prefix`; a sanitizer catches a read past them.
        std::vector<std::uint32_t> exact(c.words.begin(), c.words.begin() + c.prefix);
        EXPECT_EQ(BusMIDI::events(exact, MasterBank::studio), c.expected) << c.prefix;
    }
}

TEST(BusEventJson, KeyedDecoding)
{
    const auto decode = [](const char* text) { return BusEvent::fromJson(JsonDecoding::parseObject(text)); };
    EXPECT_EQ(decode(R"({"value":100,"number":60,"kind":"note","address":{"channel":1,"bank":0}})"),
        studio(1, BusEvent::Kind::note, 60, 100));
    // Number 200 and value 255 pass because they fit a byte, and channel 0 passes too. 256 and -1,
    // in the list below, do not fit and are refused. The unknown key "x" is ignored.
    EXPECT_EQ(decode(R"({"address":{"bank":4,"channel":0},"kind":"cc","number":200,"value":255,"x":1})"),
        (BusEvent { { MasterBank::clock, 0 }, BusEvent::Kind::cc, 200, 255 }));
    const char* failing[] = {
        R"({"address":{"bank":5,"channel":1},"kind":"note","number":60,"value":1})",
        R"({"address":{"bank":-1,"channel":1},"kind":"note","number":60,"value":1})",
        R"({"address":{"bank":0,"channel":1},"kind":"noteOn","number":60,"value":1})",
        R"({"address":{"bank":0,"channel":1},"kind":"note","number":256,"value":1})",
        R"({"address":{"bank":0,"channel":1},"kind":"note","number":60,"value":-1})",
        R"({"address":{"bank":0,"channel":1.5},"kind":"note","number":60,"value":1})",
        R"({"address":{"bank":0},"kind":"note","number":60,"value":1})",
        R"({"kind":"note","number":60,"value":1})",
        R"({"address":{"bank":"0","channel":1},"kind":"note","number":60,"value":1})",
    };
    for (const char* text : failing) {
        EXPECT_THROW(decode(text), JsonDecodingError) << text;
        // The form that throws nothing refuses the same, for the same reason.
        const JsonDecoded<BusEvent> decoded = BusEventDecoding::event(JsonDecoding::parseObject(text));
        // Must be an ASSERT: failure() is read next and has meaning only when decoding failed.
        ASSERT_FALSE(decoded) << text;
        try {
            decode(text);
        } catch (const JsonDecodingError& error) {
            EXPECT_EQ(decoded.failure().error().description(), error.description()) << text;
            EXPECT_EQ(decoded.failure().kind, error.kind()) << text;
            EXPECT_EQ(decoded.failure().path, error.path()) << text;
        }
    }
}
