/*
 * Feeds hand-built PipeWire buffers to the MIDI input reader and compares the channel-voice words
 * it delivers. Data goes from a list of raw byte events through a SPA control sequence into
 * read(), and comes out as event lists in drain(). One test damages a single field of a good
 * buffer at a time, since the sizes and offsets come from another program. The other follows
 * messages that are split over several buffers, with and without a loss in between.
 */
#include "platform/midi/pipewire/MidiInputReader.h"

#include "platform/midi/EventList.h"
#include "support/EventListWords.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <spa/buffer/buffer.h>
#include <spa/control/control.h>
#include <spa/node/io.h>
#include <spa/pod/builder.h>
#include <vector>

namespace {

using Events = std::vector<std::vector<std::uint8_t>>;

// One buffer as another program fills it: a control sequence at `offset` in 8-byte aligned data,
// the chunk saying what the sender chose.
struct Buffer {
    // Builds a well-formed buffer first, so that a test can then spoil exactly one field. The spa
    // structs point at this object's own members, which is why a Buffer is used in place: a copy
    // would still point into the original.
    explicit Buffer(const Events& events, std::uint32_t offset = 0, std::uint32_t type = SPA_CONTROL_Midi)
        : memory(512, 0)
    {
        // The builder gets only the room behind the offset: of 512 × 8 = 4096 bytes, an offset of
        // 64 leaves 4032.
        spa_pod_builder builder
            = SPA_POD_BUILDER_INIT(reinterpret_cast<std::uint8_t*>(memory.data()) + offset,
                std::uint32_t(memory.size() * 8 - offset));
        spa_pod_frame frame {};
        spa_pod_builder_push_sequence(&builder, &frame, 0);
        for (const auto& bytes : events) {
            spa_pod_builder_control(&builder, 0, type);
            spa_pod_builder_bytes(&builder, bytes.data(), std::uint32_t(bytes.size()));
        }
        const auto* pod = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
        chunk.offset = offset;
        // The chunk covers the pod's 8-byte header as well as its body, while the size field
        // inside the pod counts the body alone.
        chunk.size = SPA_POD_SIZE(pod);
        region.type = SPA_DATA_MemPtr;
        region.maxsize = std::uint32_t(memory.size() * 8);
        region.data = memory.data();
        region.chunk = &chunk;
        buffer.n_datas = 1;
        buffer.datas = &region;
    }
    // The sequence's own size field, as the sender may set it.
    void claim(std::uint32_t size)
    {
        // A pod begins with its 32-bit body size, followed by its type, so four bytes at the
        // chunk's offset change the claimed size and leave the rest intact.
        std::memcpy(reinterpret_cast<std::uint8_t*>(memory.data()) + chunk.offset, &size, 4);
    }

    // 64-bit elements give the start of the data the 8-byte alignment that pods need.
    std::vector<std::uint64_t> memory;
    spa_chunk chunk {};
    spa_data region {};
    spa_buffer buffer {};
};

// The channel-voice words delivered, in order.
std::vector<std::uint32_t> wordsRead(midi::pipewire::MidiInputReader& reader)
{
    std::vector<std::uint32_t> words;
    reader.drain([&](std::vector<std::byte> list) { olbrix::test::appendEventListWords(list, words); });
    return words;
}

// The note 0x90, 60, 100 as one word: message type 2, group 0, status 0x90, key 0x3C = 60,
// velocity 0x64 = 100.
constexpr std::uint32_t kNote = 0x20903C64;

TEST(MidiInputReader, ABufferFromAnotherProgramIsReadOnlyWhereItIsWhole)
{
    // An empty word list means that read() must return false too. Claiming the chunk's full size
    // is already too much: that size includes the 8-byte pod header, so a body that long would end
    // 8 bytes past the chunk.
    const struct {
        const char* what;
        std::function<void(Buffer&)> spoil;
        std::vector<std::uint32_t> words;
    } cases[] = {
        { "a note", [](Buffer&) {}, { kNote } },
        { "a chunk larger than the buffer", [](Buffer& b) { b.chunk.size = b.region.maxsize + 8; }, {} },
        { "a chunk past the buffer's end", [](Buffer& b) { b.chunk.offset = b.region.maxsize - 8; }, {} },
        { "a chunk off a pod's alignment", [](Buffer& b) { b.chunk.offset = 4; }, {} },
        { "a chunk too small for a pod", [](Buffer& b) { b.chunk.size = 4; }, {} },
        { "a sequence claiming more than its chunk", [](Buffer& b) { b.claim(b.chunk.size); }, {} },
        { "a sequence claiming 4 GiB", [](Buffer& b) { b.claim(0xFFFFFFF0U); }, {} },
        { "no data", [](Buffer& b) { b.region.data = nullptr; }, {} },
        { "no chunk", [](Buffer& b) { b.region.chunk = nullptr; }, {} },
        { "no data blocks", [](Buffer& b) { b.buffer.n_datas = 0; }, {} },
        // The body: the sequence's 8 bytes, the control's 16, then 2 of the note's 3.
        { "a control cut short by the sequence's end", [](Buffer& b) { b.claim(8 + 16 + 2); }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer(Events { { 0x90, 60, 100 } });
        c.spoil(buffer);
        // A new reader for each case keeps a half-read message from leaking into the next one.
        midi::pipewire::MidiInputReader reader(1024);
        EXPECT_EQ(reader.read(&buffer.buffer, nullptr), !c.words.empty());
        EXPECT_EQ(wordsRead(reader), c.words);
    }
    midi::pipewire::MidiInputReader reader(1024);
    Buffer property(Events { { 0x90, 60, 100 } }, 0, SPA_CONTROL_Properties);
    EXPECT_FALSE(reader.read(&property.buffer, nullptr)) << "only MIDI controls";
    Buffer placed(Events { { 0x90, 60, 100 } }, 64);
    EXPECT_TRUE(reader.read(&placed.buffer, nullptr));
    EXPECT_EQ(wordsRead(reader), std::vector<std::uint32_t> { kNote }) << "anywhere the chunk says, aligned";
}

// A message split across buffers comes whole; one cut by a full ring is dropped, never joined
// to the rest of another.
TEST(MidiInputReader, MessagesJoinAcrossBuffersButNeverAcrossAGap)
{
    midi::pipewire::MidiInputReader reader(64);
    Buffer first(Events { { 0x90, 60 } });
    Buffer second(Events { { 100 } });
    ASSERT_TRUE(reader.read(&first.buffer, nullptr));
    ASSERT_TRUE(reader.read(&second.buffer, nullptr));
    EXPECT_EQ(wordsRead(reader), std::vector<std::uint32_t> { kNote });

    Buffer half(Events { { 0xB0, 7 } });
    // Sixty bytes on top of the waiting half do not fit into 64. They are clock bytes, which may
    // fall inside a MIDI message, so it is the loss and not their content that ends the half
    // control change.
    Buffer flood(Events { std::vector<std::uint8_t>(60, 0xF8) });
    // Without the gap, the lone 1 would complete 0xB0, 7 as a control change. It has to vanish,
    // while the whole note behind it still arrives.
    Buffer rest(Events { { 1 }, { 0x90, 60, 100 } });
    ASSERT_TRUE(reader.read(&half.buffer, nullptr));
    EXPECT_FALSE(reader.read(&flood.buffer, nullptr)) << "no room";
    ASSERT_TRUE(reader.read(&rest.buffer, nullptr));
    EXPECT_EQ(wordsRead(reader), std::vector<std::uint32_t> { kNote }) << "the half CC met a gap";
}

} // namespace
