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
#include "platform/midi/EventList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <cstdio>

using namespace olbrix;

namespace {

QDir g_root;

void seed(const char* target, const QString& name, const QByteArray& bytes)
{
    g_root.mkpath(QString::fromLatin1(target));
    QFile file(g_root.filePath(QString::fromLatin1(target) + u'/' + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray bytesOf(const std::optional<std::vector<std::uint8_t>>& data)
{
    return data ? QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())) : QByteArray();
}

// Each built-in effect with every parameter a little over a third of its range.
std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>> tunedEffects()
{
    std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>> units;
    for (const auto& component : au::builtInEffects()) {
        std::shared_ptr<au::AudioUnit> unit;
        component.instantiator([&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
        auto& tree = unit->parameterTree();
        for (std::size_t i = 0; i < tree.size(); ++i)
            tree.at(i).setValue(tree.at(i).minValue() + 0.37f * (tree.at(i).maxValue() - tree.at(i).minValue()));
        units.emplace_back(component.name, unit);
    }
    return units;
}

au::PropertyValue everyKind()
{
    using namespace au;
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
        seed("fuzz_effect_state", QStringLiteral("effect-%1.bin").arg(i), QByteArray(1, char(i)) + state);
    }
}

void chainPresets(const std::vector<std::pair<std::string, std::shared_ptr<au::AudioUnit>>>& units)
{
    ChainPreset preset { ChainPreset::currentSchema, QStringLiteral("Vocal/Bus — Ünïcode"), {} };
    for (const auto& [name, unit] : units) {
        const auto& d = unit->componentDescription();
        preset.slotList.push_back({ AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer),
            QString::fromStdString(name), QStringLiteral("Ossel Audio"), preset.slotList.size() % 2 == 1,
            AudioUnitHost::fullStateBase64(*unit) });
    }
    // An effect of another format, named by its URI there.
    ChainPreset::SlotState lv2 { QStringLiteral("urn:example:olbrix:echo"), QStringLiteral("Echo"),
        QStringLiteral("Example"), false, std::nullopt };
    lv2.componentFormat = EffectFormat::lv2;
    preset.slotList.push_back(lv2);
    seed("fuzz_chain_preset", "every-effect.json", preset.encoded());
    seed("fuzz_chain_preset", "empty.json", ChainPreset { ChainPreset::currentSchema, QString(), {} }.encoded());
    seed("fuzz_chain_preset", "newer.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    seed("fuzz_chain_preset", "null-state.json",
        R"({"name":"N","schemaVersion":0,"slots":[{"componentID":"x","fullStateBase64":null,"isBypassed":true,"manufacturer":"","name":""}]})");
}

void journal()
{
    const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    const auto event = [](std::int64_t channel, BusEvent::Kind kind, std::uint8_t number, std::uint8_t value) {
        return BusEvent { { MasterBank::studio, channel }, kind, number, value };
    };
    const BusEventRecord records[] = {
        { at(1500), event(1, BusEvent::Kind::note, 60, 100) },
        { at(1778058001123), event(3, BusEvent::Kind::cc, 7, 127) },
        { at(1778058002000), event(16, BusEvent::Kind::program, 5, 0) },
    };
    QByteArray lines;
    for (const auto& record : records)
        lines += JsonWriter::compact(record.toJson()) + '\n';
    seed("fuzz_journal_line", "three.jsonl", lines);
    seed("fuzz_journal_line", "torn.jsonl", lines + R"({"at":1778058003.0,"ev)");
    seed("fuzz_journal_line", "older.jsonl", BusEventPark::line(event(1, BusEvent::Kind::note, 62, 90)));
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
    seed("fuzz_midi_receive", "cc-program.bin",
        list({ midi::midi1ChannelVoice(0, 0xB0, 2, 7, 64), midi::midi1ChannelVoice(0, 0xC0, 0, 5, 0) }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = QDir(QString::fromLocal8Bit(argv[1]));
    g_root.mkpath(QStringLiteral("."));
    const auto units = tunedEffects();
    propertyLists(units);
    effectStates(units);
    chainPresets(units);
    journal();
    eventLists();
    return 0;
}
