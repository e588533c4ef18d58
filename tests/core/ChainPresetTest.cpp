/*
 * Tests how a chain of effects is written to JSON and read back. Writing is held to an exact
 * layout, byte for byte, while reading goes by key and accepts other orders, spacing and unknown
 * keys. Most accepted presets make the round trip, so encoded() and decoded() are checked against
 * each other, and a Python script checks the bytes on its own. The rest fixes what is refused:
 * newer schema versions through ChainPresetDecodeError, and malformed or mistyped content through
 * JsonDecodingError with a particular kind.
 */
#include "core/ChainPreset.h"

#include "PythonCheck.h"
#include "core/JsonDecoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace olbrix;

namespace {

// Two slots that differ where the layout does: kGain carries a saved state, whose text contains a
// slash to be escaped, and kDelay has none but has a slash in its name. Neither gives a component
// format, so both take the default.
const ChainPreset::SlotState kGain { QStringLiteral("61756678:6761696e:6f6c6278"), QStringLiteral("Gain"),
    QStringLiteral("Olbrix"), false, QStringLiteral("YnBsaXN0MDDUAQIDBA+/Zm9v") };
const ChainPreset::SlotState kDelay { QStringLiteral("61756678:646c6179:6f6c6278"),
    QStringLiteral("Tape/Delay"), QStringLiteral("Olbrix Labs"), true, std::nullopt };

// The reference layout: keys sorted, two spaces of indent, a space on both sides of the colon,
// slashes escaped and no newline at the end. The second slot has no fullStateBase64 key at all,
// since a missing state is left out rather than written as null.
const char* const kTwoSlotText = R"({
  "name" : "Vocal \/ Bus",
  "schemaVersion" : 1,
  "slots" : [
    {
      "componentID" : "61756678:6761696e:6f6c6278",
      "fullStateBase64" : "YnBsaXN0MDDUAQIDBA+\/Zm9v",
      "isBypassed" : false,
      "manufacturer" : "Olbrix",
      "name" : "Gain"
    },
    {
      "componentID" : "61756678:646c6179:6f6c6278",
      "isBypassed" : true,
      "manufacturer" : "Olbrix Labs",
      "name" : "Tape\/Delay"
    }
  ]
})";

// Returns the kind of error that decoding raised, after checking that it carries a description. If
// nothing is thrown the test is already marked failed, so the value returned at the end is just a
// filler and cannot make a dataCorrupted case pass.
JsonDecodingError::Kind decodeFailure(const char* text)
{
    try {
        ChainPreset::decoded(QByteArray(text));
    } catch (const JsonDecodingError& error) {
        EXPECT_FALSE(error.description().isEmpty());
        return error.kind();
    }
    ADD_FAILURE() << "decoded: " << text;
    return JsonDecodingError::Kind::dataCorrupted;
}

} // namespace

TEST(ChainPreset, EncodesExactLayout)
{
    // An empty slot list must stay on one line as [], not open into an indented block.
    const ChainPreset empty { ChainPreset::currentSchema, QStringLiteral("Plain"), {} };
    EXPECT_EQ(empty.encoded(),
        QByteArray("{\n  \"name\" : \"Plain\",\n  \"schemaVersion\" : 1,\n  \"slots\" : []\n}"));
    EXPECT_EQ(ChainPreset::decoded(empty.encoded()), empty);

    const ChainPreset two { 1, QStringLiteral("Vocal / Bus"), { kGain, kDelay } };
    EXPECT_EQ(two.encoded(), QByteArray(kTwoSlotText));
    EXPECT_EQ(ChainPreset::decoded(two.encoded()), two);
}

TEST(ChainPreset, EscapesTextAndKeepsUnicode)
{
    // Quotes, backslashes and control characters are escaped, while é and U+2028 must go out as
    // plain UTF-8. The space after \x01 is needed: a hex escape takes in all the hex digits that
    // follow, so it would otherwise swallow the "caf".
    const ChainPreset odd { 1, QString::fromUtf8("Quote \" back\\slash\ttab\x01 caf\xC3\xA9 \xE2\x80\xA8"),
        {} };
    const QByteArray bytes = odd.encoded();
    EXPECT_TRUE(bytes.contains("\"Quote \\\" back\\\\slash\\ttab\\u0001 caf\xC3\xA9 \xE2\x80\xA8\""));
    EXPECT_EQ(ChainPreset::decoded(bytes), odd);
}

TEST(ChainPreset, ReadsAnyLayoutByKey)
{
    // Keys out of order, unknown keys at both levels and a null state. The null reads like a
    // missing key, so the slot equals kDelay, whose state is std::nullopt.
    const auto preset
        = ChainPreset::decoded(R"({"slots":[{"name":"Tape\/Delay","isBypassed":true,"extra":[1,2],
        "manufacturer":"Olbrix Labs","componentID":"61756678:646c6179:6f6c6278","fullStateBase64":null}],
        "comment":"x","schemaVersion":1,"name":"Vocal / Bus"})");
    EXPECT_EQ(preset, (ChainPreset { 1, QStringLiteral("Vocal / Bus"), { kDelay } }));
}

// A version above the current one is refused; 0 and below read as 1 does.
TEST(ChainPreset, SchemaVersionRule)
{
    for (const std::int64_t version : { 0, -1, 1 }) {
        const QByteArray text
            = QStringLiteral(R"({"name":"n","schemaVersion":%1,"slots":[]})").arg(version).toUtf8();
        // 0 and -1 are accepted but come back as they were stored; they are not turned into 1.
        EXPECT_EQ(ChainPreset::decoded(text).schemaVersion, version);
    }
    const struct {
        std::int64_t version;
        ChainPresetDecodeError::Kind kind;
    } refused[] = {
        { 2, ChainPresetDecodeError::Kind::unsupportedSchema },
        { 99, ChainPresetDecodeError::Kind::unsupportedSchema },
    };
    for (const auto& r : refused) {
        const QByteArray text
            = QStringLiteral(R"({"name":"n","schemaVersion":%1,"slots":[]})").arg(r.version).toUtf8();
        try {
            ChainPreset::decoded(text);
            ADD_FAILURE() << "schema " << r.version << " accepted";
        } catch (const ChainPresetDecodeError& error) {
            // An error built from the version alone must equal the one thrown, so its kind follows
            // from the version.
            EXPECT_EQ(error, ChainPresetDecodeError(r.version));
            EXPECT_EQ(error.kind(), r.kind);
            EXPECT_EQ(error.version(), r.version);
        }
    }
}

// An effect's identity is its format and its id there. A built-in effect's slot keeps the layout
// written before effects had a format; another format is stored beside the id.
TEST(ChainPreset, StoresTheEffectFormatOnlyWhenItIsNotBuiltIn)
{
    // The first three texts, with the format missing, null or spelled out, must all read as built
    // in. An unknown format is kept as it stands rather than refused, so that saving the preset
    // again does not lose it.
    const char* const slotTexts[] = {
        R"({"componentID":"61756678:6761696e:6f6c6278","name":"Gain","manufacturer":"Olbrix","isBypassed":false})",
        R"({"componentID":"61756678:6761696e:6f6c6278","name":"Gain","manufacturer":"Olbrix","isBypassed":false,"componentFormat":null})",
        R"({"componentID":"61756678:6761696e:6f6c6278","name":"Gain","manufacturer":"Olbrix","isBypassed":false,"componentFormat":"builtin"})",
        R"({"componentID":"urn:example:amp","name":"Amp","manufacturer":"Example","isBypassed":false,"componentFormat":"lv2"})",
        R"({"componentID":"x","name":"X","manufacturer":"Y","isBypassed":true,"componentFormat":"no-such-format"})",
    };
    // Runs parallel to slotTexts, entry by entry, so a text added above needs its format added
    // here at the same place.
    const QString formats[] = { "builtin", "builtin", "builtin", "lv2", "no-such-format" };
    for (std::size_t i = 0; i < std::size(slotTexts); ++i) {
        SCOPED_TRACE(slotTexts[i]);
        const QByteArray text
            = QByteArray(R"({"name":"n","schemaVersion":1,"slots":[)") + slotTexts[i] + "]}";
        const ChainPreset preset = ChainPreset::decoded(text);
        ASSERT_EQ(preset.slotList.size(), 1u);
        EXPECT_EQ(preset.slotList[0].componentFormat, formats[i]);
        const QByteArray written = preset.encoded();
        // Holds for the third text too: it names "builtin" outright, yet the key is gone once
        // written, and the preset still reads back equal.
        EXPECT_EQ(written.contains("componentFormat"), formats[i] != EffectFormat::builtin);
        EXPECT_EQ(ChainPreset::decoded(written), preset);
    }
    EXPECT_EQ(kGain.componentFormat, EffectFormat::builtin);

    ChainPreset::SlotState amp { QStringLiteral("urn:example:amp"), QStringLiteral("Amp"),
        QStringLiteral("Example"), false, std::nullopt, QString(EffectFormat::lv2) };
    // componentFormat comes before componentID because keys are sorted and F precedes I.
    EXPECT_EQ(ChainPreset({ 1, QStringLiteral("A"), { amp } }).encoded(), QByteArray(R"({
  "name" : "A",
  "schemaVersion" : 1,
  "slots" : [
    {
      "componentFormat" : "lv2",
      "componentID" : "urn:example:amp",
      "isBypassed" : false,
      "manufacturer" : "Example",
      "name" : "Amp"
    }
  ]
})"));
}

TEST(ChainPreset, DecoderErrors)
{
    using K = JsonDecodingError::Kind;
    // The kinds separate four situations: text that is not complete JSON or not valid Unicode, a
    // value of the wrong type, a required key that is absent, and a required key that holds null.
    // No value is converted to fit: "1" and 1.5 are no schema version, and 1 is no boolean.
    const std::pair<const char*, K> cases[] = {
        { "", K::dataCorrupted },
        { "{\"name\":\"n\",", K::dataCorrupted },
        { "[1,2]", K::typeMismatch },
        { R"({"name":"n","slots":[]})", K::keyNotFound },
        { R"({"name":"n","schemaVersion":"1","slots":[]})", K::typeMismatch },
        { R"({"name":"n","schemaVersion":1.5,"slots":[]})", K::typeMismatch },
        { R"({"name":null,"schemaVersion":1,"slots":[]})", K::valueNotFound },
        { R"({"name":"n","schemaVersion":1,"slots":{}})", K::typeMismatch },
        { R"({"name":"n","schemaVersion":1,"slots":[3]})", K::typeMismatch },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"x","manufacturer":"m"}]})",
            K::keyNotFound },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"x","manufacturer":"m","isBypassed":1}]})",
            K::typeMismatch },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"x","manufacturer":"m","isBypassed":false,"fullStateBase64":7}]})",
            K::typeMismatch },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"x","manufacturer":"m","isBypassed":false,"componentFormat":2}]})",
            K::typeMismatch },
        // Half a surrogate pair is no Unicode: no file written in UTF-8 could give it back.
        { R"({"name":"\ud800","schemaVersion":1,"slots":[]})", K::dataCorrupted },
        { R"({"name":"a\udc00b","schemaVersion":1,"slots":[]})", K::dataCorrupted },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"\ud83d","manufacturer":"m","isBypassed":false}]})",
            K::dataCorrupted },
        { R"({"name":"n","schemaVersion":1,"slots":[{"componentID":"c","name":"x","manufacturer":"m","isBypassed":false,"fullStateBase64":"\udfff"}]})",
            K::dataCorrupted },
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(decodeFailure(text), kind) << text;
    try {
        ChainPreset::decoded(R"({"name":"\ud800","schemaVersion":1,"slots":[]})");
        ADD_FAILURE() << "decoded";
    } catch (const JsonDecodingError& error) {
        // The message must also say where the fault lies, here the key "name".
        EXPECT_EQ(error.description(), "data corrupted at name: a text holds half of a surrogate pair");
    }
    // A whole pair is a character like any other.
    const ChainPreset pair = ChainPreset::decoded(R"({"name":"\ud83c\udfb9","schemaVersion":1,"slots":[]})");
    // The two escapes join into one character: D83C and DFB9 give 0x10000 + (0x3C << 10) + 0x3B9 =
    // 0x1F3B9.
    EXPECT_EQ(pair.name, QStringLiteral("\U0001F3B9"));
    EXPECT_EQ(ChainPreset::decoded(pair.encoded()), pair);
}

// An independent reader checks the bytes: Python's json must parse every file, and its own
// pretty form (sorted keys, two-space indent, " : ", slashes escaped) must match byte for byte.
TEST(ChainPreset, IndependentReaderAgreesWithLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<ChainPreset> presets = {
        { 1, QStringLiteral("Plain"), {} },
        { 1, QStringLiteral("Vocal / Bus"), { kGain, kDelay } },
        { 1, QString::fromUtf8("Caf\xC3\xA9 \"live\"\n\\"), { kDelay } },
    };
    // Each QFile goes out of scope at the end of its turn, which flushes and closes it before the
    // script reads the folder.
    for (size_t i = 0; i < presets.size(); ++i) {
        QFile file(dir.filePath(QStringLiteral("%1.json").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(presets[i].encoded());
    }
    // json.loads keeps the order of keys, so the assertion on the key list checks the order in the
    // file. The test for int is there because 1.0 and true also equal 1 in Python. ensure_ascii is
    // off because the files hold é as UTF-8, not as an escape, and slashes are escaped afterwards
    // since json.dumps leaves them bare.
    const QString script = QStringLiteral(R"(
import json, sys, pathlib
for path in sorted(pathlib.Path(sys.argv[1]).glob('*.json')):
    raw = path.read_bytes()
    value = json.loads(raw.decode('utf-8'))
    assert list(value.keys()) == ['name', 'schemaVersion', 'slots'], path
    assert value['schemaVersion'] == 1 and type(value['schemaVersion']) is int, path
    expected = json.dumps(value, indent=2, sort_keys=True, separators=(',', ' : '), ensure_ascii=False)
    expected = expected.replace('/', '\\/').encode('utf-8')
    if raw != expected:
        print(path, raw, expected)
        sys.exit(1)
)");
    EXPECT_EQ(test::runPython(script, { dir.path() }), 0);
}
