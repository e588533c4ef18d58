// Writes each fuzz target's seed corpus, made by the code itself: the property lists, presets,
// journal lines and event lists that OLBRIX writes, and the files that once went wrong.
//   make_fuzz_seeds <folder>   (fills <folder>/fuzz_<topic>/)
#include "audio/AudioUnitHost.h"
#include "core/BusEventPark.h"
#include "core/ChainPreset.h"
#include "core/EffectFormat.h"
#include "core/JsonWriter.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/midi/EventList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <spa/control/control.h>
#include <spa/pod/builder.h>
#include <string>
#include <vector>

using namespace olbrix;

namespace {

// Holds the folder named on the command line. main sets it before the first seeding call, and
// seed() resolves every path against it.
QDir g_root;

// The target's name doubles as its folder under g_root. Opening for writing empties an existing
// file, so two seeds of one target must not share a name: the later would replace the earlier. A
// failure ends the whole program with status 1 and leaves the files already written in place.
void seed(const char* target, const QString& name, const QByteArray& bytes)
{
    // QFile creates no folders, so the target's must exist before the open. Calling this again for
    // an existing folder does no harm, and a failure here shows up as the failed open below.
    g_root.mkpath(QString::fromLatin1(target));
    QFile file(g_root.filePath(QString::fromLatin1(target) + u'/' + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Copies the bytes out, so the result outlives the argument. An absent value becomes an empty
// array, so where a writer declines a value the seed is an empty file, not an error.
QByteArray bytesOf(const std::optional<std::vector<std::uint8_t>>& data)
{
    return data ? QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())) : QByteArray();
}

// Each built-in effect with every parameter a little over a third of its range.
std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>> tunedEffects()
{
    // The order of this list matters: propertyLists numbers its files by it, and effectStates also
    // writes the position into the seed itself.
    std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>> units;
    for (const auto& component : au::builtInEffects()) {
        std::shared_ptr<au::AudioUnit> unit;
        // The unit is handed over through the callback, and the next line dereferences it. This
        // works only if the callback has run, with a unit, by the time the call returns.
        component.instantiator([&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
        auto& tree = unit->parameterTree();
        // Scaling from the minimum keeps each value inside its own range: a parameter from -60 to
        // 0 gets -60 + 0.37 * 60 = -37.8, and one from 0 to 100 gets 37.
        for (std::size_t i = 0; i < tree.size(); ++i)
            tree.at(i).setValue(tree.at(i).minValue() + 0.37f * (tree.at(i).maxValue() - tree.at(i).minValue()));
        units.emplace_back(component.name, unit);
    }
    return units;
}

au::PropertyValue everyKind()
{
    using namespace au;
    // The values sit at edges of their kinds: 1 << 40 does not fit 32 bits, 0.125 is exact in
    // binary so it can be compared for equality, the text mixes two-byte and four-byte UTF-8, and
    // the innermost dictionary is empty.
    return PropertyValue(PropertyDictionary {
        { "flag", PropertyValue(true) },
        { "count", PropertyValue(std::int64_t(1) << 40) },
        { "negative", PropertyValue(std::int64_t(-7)) },
        { "real", PropertyValue(0.125) },
        { "text", PropertyValue("Grüße \xF0\x9F\x8E\xB9") },
        { "bytes", PropertyValue(PropertyData { 0, 1, 2, 255 }) },
        { "list", PropertyValue(PropertyArray { PropertyValue(1), PropertyValue("two"), PropertyValue(false) }) },
        { "nested", PropertyValue(PropertyDictionary { { "inner", PropertyValue(PropertyDictionary {}) } }) },
    });
}

void propertyLists(const std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>>& units)
{
    int n = 0;
    for (const auto& [name, unit] : units) {
        seed("fuzz_property_list", QStringLiteral("state-%1.bplist").arg(n), bytesOf(au::PropertyListSerialization::binaryData(*unit->fullState())));
        // Only this second call advances n, so the binary and XML forms of one effect share a
        // number: state-0.bplist and state-0.xml come from the same unit.
        seed("fuzz_property_list", QStringLiteral("state-%1.xml").arg(n++), bytesOf(au::PropertyListSerialization::xmlData(*unit->fullState())));
    }
    seed("fuzz_property_list", "every-kind.bplist", bytesOf(au::PropertyListSerialization::binaryData(everyKind())));
    seed("fuzz_property_list", "every-kind.xml", bytesOf(au::PropertyListSerialization::xmlData(everyKind())));
    // The 53 bytes that once aborted a recall: a key holding U+0000.
    seed("fuzz_property_list", "nul-key.bplist",
        QByteArray::fromHex("62706c6973743030d101026200e900001001080b100000000000000101000000000000000300000000000000000000000000000012"));
}

void effectStates(const std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>>& units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const QByteArray state = bytesOf(au::PropertyListSerialization::binaryData(*units[i].second->fullState()));
        // The index both names the file and leads its bytes: the third effect gives effect-2.bin,
        // which starts with the byte 2 and goes on with the binary property list. One byte tells
        // at most 256 effects apart.
        seed("fuzz_effect_state", QStringLiteral("effect-%1.bin").arg(i), QByteArray(1, char(i)) + state);
    }
}

void chainPresets(const std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>>& units)
{
    ChainPreset preset { ChainPreset::currentSchema, QStringLiteral("Vocal/Bus — Ünïcode"), {} };
    for (const auto& [name, unit] : units) {
        const auto& d = unit->componentDescription();
        // The list's size is read before this slot is added, so the flag alternates with the
        // position: false for the first slot, true for the second, false for the third.
        preset.slotList.push_back({ AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer),
            QString::fromStdString(name), QStringLiteral("Ossel Audio"), preset.slotList.size() % 2 == 1,
            AudioUnitHost::fullStateBase64(*unit) });
    }
    // An effect of another format, named by its URI there.
    ChainPreset::SlotState lv2 { QStringLiteral("urn:example:olbrix:echo"), QStringLiteral("Echo"),
        QStringLiteral("Example"), false, std::nullopt };
    // The slot has no stored state (std::nullopt) and is the only one here with its format set
    // explicitly; the built-in effects above keep the default.
    lv2.componentFormat = EffectFormat::lv2;
    preset.slotList.push_back(lv2);
    seed("fuzz_chain_preset", "every-effect.json", preset.encoded());
    seed("fuzz_chain_preset", "empty.json", ChainPreset { ChainPreset::currentSchema, QString(), {} }.encoded());
    seed("fuzz_chain_preset", "newer.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    // Half a UTF-16 surrogate pair as the name: it once failed the round trip.
    seed("fuzz_chain_preset", "lone-surrogate.json", R"({"name":"\ud800","schemaVersion":1,"slots":[]})");
    // Spelled out by hand instead of through encoded(), so that the explicit null, the version 0
    // and the empty strings are in the file whatever the encoder would write for them.
    seed("fuzz_chain_preset", "null-state.json",
        R"({"name":"N","schemaVersion":0,"slots":[{"componentID":"x","fullStateBase64":null,"isBypassed":true,"manufacturer":"","name":""}]})");
}

void journal()
{
    // Fixed times in UTC keep the seeds the same on every machine, whatever its time zone.
    const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    const auto event = [](std::int64_t channel, BusEvent::Kind kind, std::uint8_t number, std::uint8_t value) {
        return BusEvent { { MasterBank::studio, channel }, kind, number, value };
    };
    // Channels 1 and 16 are the two ends of the range the journal target accepts, and 127 is the
    // highest value. The first two times have a fraction of a second (1.5 s and .123 s), which a
    // line must keep to read back equal.
    const BusEventRecord records[] = {
        { at(1500), event(1, BusEvent::Kind::note, 60, 100) },
        { at(1778058001123), event(3, BusEvent::Kind::cc, 7, 127) },
        { at(1778058002000), event(16, BusEvent::Kind::program, 5, 0) },
    };
    QByteArray lines;
    for (const auto& record : records)
        lines += JsonWriter::compact(record.toJson()) + '\n';
    seed("fuzz_journal_line", "three.jsonl", lines);
    // Three whole lines and then one cut off inside a key, with no newline, as a write that
    // stopped midway leaves it. Its time, 1778058003.0 in seconds, is one second after the last
    // whole record.
    seed("fuzz_journal_line", "torn.jsonl", lines + R"({"at":1778058003.0,"ev)");
    // Here the bare event is passed, with no time of its own, unlike the records above.
    seed("fuzz_journal_line", "older.jsonl", BusEventPark::line(event(1, BusEvent::Kind::note, 62, 90)));
    // The channel is one above the lowest 64-bit integer, so subtracting a little from it
    // overflows, and 255 is beyond the 127 a MIDI data byte can hold. The line also ends in CR LF
    // instead of a lone newline.
    seed("fuzz_journal_line", "out-of-range.jsonl",
        R"({"at":-9000000000000000,"event":{"address":{"bank":0,"channel":-9223372036854775807},"kind":"note","number":255,"value":255}})"
        "\r\n");
}

void eventLists()
{
    const auto list = [](std::initializer_list<std::uint32_t> words) {
        const auto bytes = midi::EventListBuilder().add(0, words).bytes();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    };
    seed("fuzz_midi_receive", "note.bin", list({ midi::midi1ChannelVoice(0, 0x90, 0, 60, 100) }));
    // Two messages in one list. A program change has a single data byte, so its last argument is
    // 0.
    seed("fuzz_midi_receive", "cc-program.bin",
        list({ midi::midi1ChannelVoice(0, 0xB0, 2, 7, 64), midi::midi1ChannelVoice(0, 0xC0, 0, 5, 0) }));
}

// Each test plug-in's own state as lilv writes it (fuzz_lv2_state's first byte picks the
// plug-in: 0 and 1 fil4, 2 dpl), and the texts that once took lilv down.
void lv2States()
{
    const auto installed
        = au::lv2::Source({ std::nullopt, oslog::Logger("org.olbrix.olbrix", "lv2") }).scan();
    // The order must stay that of the first entries of kPlugins in fuzz_lv2_state, since the index
    // is written as the seed's first byte. That target leaves out plug-ins it cannot make, so the
    // bytes match the plug-ins only where all of these are installed.
    const char* plugins[] = { "http://gareus.org/oss/lv2/fil4#mono", "http://gareus.org/oss/lv2/fil4#stereo",
        "http://gareus.org/oss/lv2/dpl#stereo" };
    for (std::size_t i = 0; i < std::size(plugins); ++i) {
        // A plug-in that is not installed matches nothing here and is passed over without a word.
        // One that is installed but gives no state stops the program below.
        for (const auto& component : installed) {
            if (component.description != au::lv2::componentDescription(plugins[i]))
                continue;
            // Never freed: a plug-in that leaks as its instance goes is none of ours to report.
            static auto* kept = new std::vector<std::shared_ptr<au::AudioUnit>>;
            std::shared_ptr<au::AudioUnit> unit;
            component.instantiator(
                [&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
            kept->push_back(unit);
            const auto state = unit ? unit->fullState() : std::nullopt;
            // Without a state there is no map to search, so this is a placeholder iterator. The
            // test below checks the state first and so never compares it.
            const auto properties
                = state ? state->find("properties") : au::PropertyDictionary::const_iterator();
            if (!state || properties == state->end()) {
                std::fprintf(stderr, "no state of its own from %s\n", plugins[i]);
                std::exit(1);
            }
            seed("fuzz_lv2_state", QStringLiteral("state-%1.ttl").arg(i),
                QByteArray(1, char(i)) + QByteArray::fromStdString(*properties->second.as<std::string>()));
        }
    }
    // The text stops inside an open bracket, right after a key. It is not valid Turtle until
    // inState adds a value and the closing " ] .".
    const QByteArray prefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                "<urn:olbrix:lv2-state> a pset:Preset ;\n"
                                "  state:state [ <http://gareus.org/oss/lv2/fil4#key> ";
    // The value goes in as the object of the open key and may carry further pairs after a
    // semicolon, as atoms.ttl does. What is passed as `more` lands after the closing dot, as
    // statements of its own. The leading zero byte picks the first plug-in.
    const auto inState = [&](const char* name, const QByteArray& value, const QByteArray& more = {}) {
        seed("fuzz_lv2_state", QString::fromLatin1(name),
            QByteArray(1, '\0') + prefixes + value + " ] .\n" + more);
    };
    // Bypasses inState, whose prefix lines are not wanted: the type x:int uses a prefix that
    // nothing declares.
    seed("fuzz_lv2_state", "crash-undeclared-prefix.ttl",
        QByteArray(1, '\0') + "<urn:a> <urn:b> \"0\"^^x:int .\n");
    inState("crash-vector-without-child-type.ttl", "[ a atom:Vector ; rdf:value ( 1 2 ) ]");
    // Strings differ in length, while an atom vector's elements all have one fixed size.
    inState("crash-vector-of-strings.ttl",
        "[ a atom:Vector ; atom:childType atom:String ; rdf:value ( \"a\" ) ]");
    // The list node names itself as its own rest, so a walk along it never meets rdf:nil. The node
    // needs statements outside the preset, hence the third argument.
    inState(
        "crash-looping-list.ttl", "[ a atom:Tuple ; rdf:value _:l ]", "_:l rdf:first 1 ; rdf:rest _:l .\n");
    inState("crash-event-without-atom.ttl", "[ a atom:Sequence ; rdf:value ( [ atom:frameTime 1 ] ) ]");
    // Shapes lilv takes, for the fuzzer to start from: paths, every kind of atom.
    inState("paths.ttl", "<file:///tmp/olbrix-fuzz> ; <urn:p> \"relative/x\"^^atom:Path");
    inState("atoms.ttl",
        "[ a atom:Vector ; atom:childType atom:Float ; rdf:value ( "
        "\"0.5\"^^<http://www.w3.org/2001/XMLSchema#float> ) ] ;"
        " <urn:t> [ a atom:Tuple ; rdf:value ( 1 \"two\" <urn:three> ) ] ;"
        " <urn:s> [ a atom:Sequence ; rdf:value ( [ atom:frameTime 0 ;"
        " rdf:value \"903C40\"^^<http://lv2plug.in/ns/ext/midi#MidiEvent> ] ) ] ;"
        " <urn:o> [ a <urn:Band> ; <urn:gain> 2.5 ] ; <urn:c> "
        "\"AAEC\"^^<http://www.w3.org/2001/XMLSchema#base64Binary>");
}

// The settings file as QSettings writes the application's values, and one holding a variant of a
// type nobody stores and a length far beyond its bytes.
void settingsFiles()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("OLBRIX.conf"));
    {
        // An explicit path keeps the user's own settings untouched. The inner block matters:
        // QSettings writes its changes out at the latest when it is destroyed, which has to happen
        // before the file is read back below.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("product.canvas.migrated.v1", true);
        // With this set, the settings target does not expect migrateProductUI to leave "canvas" as
        // the style, so the "strips" stored below is a valid outcome.
        settings.setValue("product.canvas.migrated.v2", true);
        settings.setValue("ui.style", QStringLiteral("strips"));
        settings.setValue("ui.pair.a", QStringLiteral("routing"));
        settings.setValue("ui.pair.b", QStringLiteral("strips"));
        settings.setValue("capture.permission.observed-status", QStringLiteral("authorized"));
        settings.setValue("midi.enabled", true);
        // QSettings has no plain text form for a map and writes it as an @Variant(...) value, so
        // this seed holds well-formed examples of what the hostile files below distort.
        settings.setValue("canvas.node.symbols", QVariantMap { { "main", QStringLiteral("music.note") } });
        settings.setValue("canvas.node.photos", QVariantMap { { "main", QStringLiteral("/tmp/p.png") } });
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    seed("fuzz_settings", "written.conf", written.readAll());
    // A list claiming four thousand million items: Qt asked for 128 GiB to reserve them.
    seed("fuzz_settings", "huge-list.conf",
        "[General]\nui.style=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n");
    // The backslashes are doubled so that the file holds the escapes and QSettings decodes them.
    // The first value announces 0xfffffff0 bytes and supplies three; the map claims 0x7fffffff
    // entries and supplies none.
    seed("fuzz_settings", "hostile-variant.conf",
        "[General]\nui.style=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QFont\\0\\xff\\xff\\xff\\xf0abc)\n"
        "canvas.node.symbols=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)\nmidi.enabled=@ByteArray(\\xff)\n");
}

// A graph as a desktop's daemon tells it: a sink with its ports and device, a playing stream of a
// client, the default metadata and the clock settings (fuzz_pipewire_graph's layout).
void pipewireGraphs()
{
    // Records refer to each other by id written as text: the link 50 joins stream 40 to sink 30,
    // and the default sink's JSON repeats the sink's node.name exactly. Both nodes have even ids,
    // so they survive the target's second build, which drops the odd ones.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> facts {
        { "n30", { "media.class", "Audio/Sink" } },
        { "n30", { "node.name", "alsa_output.pci-0000_00_1f.3.analog-stereo" } },
        { "n30", { "node.description", "Built-in Audio" } },
        { "n30", { "node.latency", "1024/48000" } },
        { "n30", { "device.id", "20" } },
        { "d20", { "device.bus", "pci" } },
        { "p31", { "node.id", "30" } },
        { "p31", { "port.direction", "in" } },
        { "p31", { "audio.channel", "FL" } },
        { "p32", { "node.id", "30" } },
        { "p32", { "port.direction", "in" } },
        { "p32", { "audio.channel", "FR" } },
        { "n40", { "media.class", "Stream/Output/Audio" } },
        { "n40", { "client.id", "41" } },
        { "c41", { "application.name", "Player" } },
        { "c41", { "application.process.id", "1234" } },
        { "l50", { "link.output.node", "40" } },
        { "l50", { "link.input.node", "30" } },
        { "m0", { "default.audio.sink", R"({ "name": "alsa_output.pci-0000_00_1f.3.analog-stereo" })" } },
        { "m40", { "target.object", "alsa_output.pci-0000_00_1f.3.analog-stereo" } },
        { "s0", { "clock.rate", "48000" } },
        { "s0", { "clock.quantum", "256" } },
    };
    QByteArray bytes;
    for (const auto& [head, pair] : facts)
        bytes += QByteArray::fromStdString(head) + '\0' + QByteArray::fromStdString(pair.first) + '\0'
            + QByteArray::fromStdString(pair.second) + '\0';
    const float quanta = 1.0F;
    const std::uint32_t frames = 64;
    const std::uint64_t nanoseconds = 1'000'000;
    QByteArray latency(reinterpret_cast<const char*>(&quanta), 4);
    latency += QByteArray(reinterpret_cast<const char*>(&frames), 4);
    latency += QByteArray(reinterpret_cast<const char*>(&nanoseconds), 8);
    bytes += QByteArray("o30") + '\0' + "latency" + '\0' + latency;
    seed("fuzz_pipewire_graph", "desktop.bin", bytes);
}

// One buffer of a MIDI port (fuzz_midi_input's layout): a control sequence of `events` at
// `offset` in the buffer's data, the chunk saying `size` bytes (0: the sequence's own); `flags`
// 1 drains after it, 2 gives the cycle's position.
QByteArray midiBuffer(const std::vector<std::vector<std::uint8_t>>& events, std::uint32_t offset = 0,
    std::uint32_t size = 0, std::uint8_t flags = 3)
{
    std::vector<std::uint8_t> memory(4096, 0);
    // The sequence is built at `offset`, leaving zeros before it. Pods are aligned to 8 bytes, so
    // the offset should be a multiple of 8, and all events together must fit in what remains of
    // the 4096 bytes.
    spa_pod_builder builder
        = SPA_POD_BUILDER_INIT(memory.data() + offset, std::uint32_t(memory.size() - offset));
    spa_pod_frame frame {};
    spa_pod_builder_push_sequence(&builder, &frame, 0);
    std::uint32_t time = 0;
    for (const auto& bytes : events) {
        spa_pod_builder_control(&builder, time, SPA_CONTROL_Midi);
        spa_pod_builder_bytes(&builder, bytes.data(), std::uint32_t(bytes.size()));
        // Spaces the events out in the cycle: the first is at 0, the second at 16, the third at
        // 32.
        time += 16;
    }
    const auto* pod = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
    // Counts the gap before the sequence as well as the pod with its header, because the data
    // handed to the target starts at the beginning of the memory, not at the offset.
    const std::uint32_t length = offset + SPA_POD_SIZE(pod);
    const std::uint32_t chunkSize = size ? size : SPA_POD_SIZE(pod);
    QByteArray head(11, '\0');
    // Writes the lowest byte first, the order the target's little() reads: 300 (0x012C) in two
    // bytes becomes 2C 01.
    const auto put = [&head](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            head[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    put(0, flags, 1);
    put(1, length, 2);
    put(3, offset, 4);
    put(7, chunkSize, 4);
    // Only the used part of the memory follows the head. The target steps ahead by 11 plus the
    // stored length, so an exact length is what lets split.bin simply join two buffers.
    return head + QByteArray(reinterpret_cast<const char*>(memory.data()), length);
}

void midiInputs()
{
    seed("fuzz_midi_input", "note-and-cc.bin", midiBuffer({ { 0x90, 60, 100 }, { 0xB1, 7, 64 } }));
    // Running status and a message split across two buffers, a real-time byte inside it.
    seed("fuzz_midi_input", "split.bin",
        midiBuffer({ { 0x90, 62 } }, 0, 0, 0) + midiBuffer({ { 0xF8, 90 }, { 64, 0 } }, 8));
    // The system-exclusive message runs across two events, and the second event holds both its end
    // (0xF7) and a complete program change.
    seed(
        "fuzz_midi_input", "sysex-then-program.bin", midiBuffer({ { 0xF0, 1, 2, 3 }, { 4, 0xF7, 0xC0, 5 } }));
    // A chunk that claims more than the buffer holds.
    seed("fuzz_midi_input", "claims-too-much.bin", midiBuffer({ { 0x90, 60, 100 } }, 0, 4000));
}

void instanceMessages()
{
    // The length byte is 9: eight letters and the newline. It stays a literal of its own because a
    // hex escape takes every hex digit that follows, so "\x09activate" would swallow the "ac".
    seed("fuzz_instance_message", "activate.bin", QByteArray("\x09") + "activate\n");
    // The message split after three bytes, then a piece of eight: the six that complete it and two
    // more that belong to no message.
    seed("fuzz_instance_message", "pieces-and-more.bin", QByteArray("\x03") + "act" + "\x08" + "ivate\nxx");
    seed("fuzz_instance_message", "garbage.bin", QByteArray("\x10") + "GET / HTTP/1.1\r\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    // The argument comes in the system's encoding, so a folder name with non-ASCII letters needs
    // this conversion.
    g_root = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself, along with any missing parents.
    g_root.mkpath(QStringLiteral("."));
    // Made once and shared by the three calls that follow, so all of them see the same effects in
    // the same order.
    const auto units = tunedEffects();
    propertyLists(units);
    effectStates(units);
    chainPresets(units);
    journal();
    eventLists();
    // Ends the program if an installed plug-in gives no state, in which case none of the seeds
    // after this call are written.
    lv2States();
    settingsFiles();
    pipewireGraphs();
    midiInputs();
    instanceMessages();
    return 0;
}
