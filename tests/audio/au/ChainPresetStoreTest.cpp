#include "audio/ChainPresetStore.h"

#include "audio/AudioUnitHost.h"
#include "core/JsonDecoding.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/CompressorUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

ChainPreset preset(const QString& name, std::vector<ChainPreset::SlotState> slotStates = {})
{
    return ChainPreset { ChainPreset::currentSchema, name, std::move(slotStates) };
}

ChainPreset::SlotState slot(const QString& name, std::optional<QString> state = std::nullopt)
{
    return ChainPreset::SlotState { "61756678:7472696d:4f73736c", name, "Ossel Audio", false,
        std::move(state) };
}

class ChainPresetStoreTest : public testing::Test {
protected:
    QString folder() const { return m_root.filePath("Support/OLBRIX/Chains"); }
    ChainPresetStore store() const { return ChainPresetStore(folder()); }
    void writeFile(const QString& fileName, const QByteArray& bytes) const
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList files() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_root;
};

TEST_F(ChainPresetStoreTest, TheFirstSaveCreatesTheFolderAndAPresetReadsBackEqual)
{
    EXPECT_TRUE(store().names().isEmpty());
    EXPECT_FALSE(QDir(folder()).exists());
    const auto saved = preset("Vocals/Live", { slot("Trim", "YnBsaXN0MDA="), slot("Trim") });
    store().save(saved);
    EXPECT_EQ(files(), QStringList({ "Vocals-Live.json" }));
    EXPECT_EQ(store().names(), QStringList({ "Vocals/Live" }));
    EXPECT_EQ(store().load("Vocals/Live"), saved);
}

TEST_F(ChainPresetStoreTest, TheDefaultFolderIsOlbrixChainsInTheApplicationDataFolder)
{
    const QString expected
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/OLBRIX/Chains";
    EXPECT_EQ(ChainPresetStore().directory(), expected);
    EXPECT_EQ(ChainPresetStore(std::nullopt).directory(), expected);
}

TEST_F(ChainPresetStoreTest, FileNamesReplaceSlashesOnlySoTwoNamesCanShareAFile)
{
    EXPECT_EQ(ChainPresetStore::fileName(""), ".json");
    EXPECT_EQ(ChainPresetStore::fileName(".Hidden Ünïcode/a/b"), ".Hidden Ünïcode-a-b.json");
    store().save(preset("a-b"));
    store().save(preset("a/b"));
    EXPECT_EQ(files(), QStringList({ "a-b.json" }));
    EXPECT_EQ(store().names(), QStringList({ "a/b" }));
    // Saving under an existing name replaces it.
    store().save(preset("a/b", { slot("Trim") }));
    EXPECT_EQ(store().names(), QStringList({ "a/b" }));
    EXPECT_EQ(store().load("a/b").slotList.size(), 1u);
}

TEST_F(ChainPresetStoreTest, APresetIsListedByTheNameInsideItsFile)
{
    store().save(preset("Drums"));
    ASSERT_TRUE(QFile::rename(QDir(folder()).filePath("Drums.json"), QDir(folder()).filePath("Old.json")));
    EXPECT_EQ(store().names(), QStringList({ "Drums" }));
    EXPECT_THROW(store().load("Drums"), FileError);
    // Loading goes by file name only: "Old" finds the renamed file, which still holds Drums.
    EXPECT_EQ(store().load("Old").name, "Drums");
}

TEST_F(ChainPresetStoreTest, ListsOnlyDecodableJsonFilesSortedWithoutRegardToCase)
{
    store().save(preset("beta"));
    store().save(preset("Alpha"));
    store().save(preset("alpha2"));
    writeFile("copy.json", preset("beta").encoded());
    writeFile(".x.json", preset("hidden").encoded());
    writeFile("notes.JSON", preset("upper").encoded());
    writeFile("noextension", preset("bare").encoded());
    writeFile("other.json", R"({"hello": "world"})");
    writeFile("broken.json", "{ not json");
    writeFile("newer.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    QDir().mkpath(QDir(folder()).filePath("folder.json"));
    EXPECT_EQ(store().names(), QStringList({ "Alpha", "alpha2", "beta", "beta", "hidden" }));
}

TEST_F(ChainPresetStoreTest, LoadReportsAMissingFileAndWhatDoesNotDecode)
{
    EXPECT_THROW(store().load("Nothing"), FileError);
    writeFile("Broken.json", R"({"name": "Broken", "schemaVersion": 1, "slots": [{"componentID": "x"}]})");
    EXPECT_THROW(store().load("Broken"), JsonDecodingError);
    writeFile("Future.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    try {
        store().load("Future");
        FAIL() << "a newer schema loaded";
    } catch (const ChainPresetDecodeError& error) {
        EXPECT_EQ(error.version(), 2);
    }
}

TEST_F(ChainPresetStoreTest, ASaveThatCannotMakeItsFolderThrowsAndWritesNothing)
{
    writeFile("blocker", "a file where a folder should be");
    const ChainPresetStore blocked(QDir(folder()).filePath("blocker/Chains"));
    EXPECT_THROW(blocked.save(preset("Kept")), FileError);
    EXPECT_TRUE(blocked.names().isEmpty());
    // A folder in the way of the preset's file.
    QDir().mkpath(QDir(folder()).filePath("Taken.json"));
    EXPECT_THROW(store().save(preset("Taken")), FileError);
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath("Taken.json")).isDir());
}

TEST_F(ChainPresetStoreTest, DeleteRemovesAFileAndReportsAMissingOne)
{
    store().save(preset("Gone/Soon"));
    store().deletePreset("Gone/Soon");
    EXPECT_TRUE(files().isEmpty());
    EXPECT_THROW(store().deletePreset("Gone/Soon"), FileError);
}

// What an independent reader makes of a file the store wrote: the layout byte for byte, and the
// full state as a property-list dictionary.
TEST_F(ChainPresetStoreTest, AnIndependentReaderFindsTheExactLayoutAndADictionaryInTheState)
{
    std::shared_ptr<au::AudioUnit> unit;
    for (auto& component : au::builtInEffects()) {
        if (component.description.subtype == au::kSubtypeCompressor)
            component.instantiator(
                [&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
    }
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::CompressorUnit::kThreshold)->setValue(-33.5f);
    const auto state = AudioUnitHost::fullStateBase64(*unit);
    ASSERT_TRUE(state);
    auto bypassed = slot("Look-Ahead Compressor", state);
    bypassed.componentID = "61756678:636f6d70:506c7279";
    bypassed.manufacturer = "Pellory Sound";
    bypassed.isBypassed = true;
    store().save(preset("Live/Set 1 — Ünïcode", { bypassed, slot("Trim") }));
    const QString path = QDir(folder()).filePath("Live-Set 1 — Ünïcode.json");
    ASSERT_TRUE(QFile::exists(path));

    const char* script = R"PY(
import base64, json, plistlib, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
preset = json.loads(text)
expected = json.dumps(preset, indent=2, sort_keys=True, separators=(",", " : "), ensure_ascii=False)
expected = expected.replace("/", "\\/")
if text != expected:
    sys.exit("layout differs:\n" + text + "\n---\n" + expected)
if list(preset) != ["name", "schemaVersion", "slots"] or preset["schemaVersion"] != 1:
    sys.exit("top level: %r" % list(preset))
first, second = preset["slots"]
if list(first) != ["componentID", "fullStateBase64", "isBypassed", "manufacturer", "name"]:
    sys.exit("slot keys: %r" % list(first))
if "fullStateBase64" in second or first["isBypassed"] is not True:
    sys.exit("slots: %r" % preset["slots"])
data = base64.b64decode(first["fullStateBase64"], validate=True)
if not data.startswith(b"bplist00"):
    sys.exit("not a binary property list")
state = plistlib.loads(data)
if not isinstance(state, dict) or state["parameters"]["threshold"] != -33.5:
    sys.exit("state: %r" % state)
print(preset["name"])
)PY";
    QProcess python;
    python.start("python3", { "-c", script, path });
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "Live/Set 1 — Ünïcode");
}

} // namespace
} // namespace olbrix
