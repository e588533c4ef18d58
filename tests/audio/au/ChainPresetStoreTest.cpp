/*
 * Runs the store of JSON chain presets against real files in a temporary directory: how names turn
 * into file names, what a listing takes or turns down, and what a refused or failed save leaves on
 * disk. The fixture builds a new store for each call, so whatever one call knows of an earlier one
 * has passed through the folder. Tests let the store write files or plant them by hand, then
 * compare listings, loaded presets, error texts and the bare directory contents. Injected faults
 * and the lowered file-size limit outlast the save they are meant for, so they are undone before
 * the folder is checked.
 */
#include "audio/ChainPresetStore.h"

#include "audio/AudioUnitHost.h"
#include "core/FileFaults.h"
#include "core/JsonDecoding.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/CompressorUnit.h"
#include "support/ChildProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olbrix {
namespace {

// Stamps the current schema on the preset, so a test that needs another version, or none, has to
// write the JSON itself through writeFile.
ChainPreset preset(const QString& name, std::vector<ChainPreset::SlotState> slotStates = {})
{
    return ChainPreset { ChainPreset::currentSchema, name, std::move(slotStates) };
}

// Without a state the optional stays empty, and the saved JSON then leaves the fullStateBase64 key
// out; the Python check at the end relies on that.
ChainPreset::SlotState slot(const QString& name, std::optional<QString> state = std::nullopt)
{
    return ChainPreset::SlotState { "61756678:7472696d:4f73736c", name, "Ossel Audio", false,
        std::move(state) };
}

// The folder lies below the temporary root and is not made in advance, so a test starts with no
// folder at all and the first save or writeFile has to create it.
class ChainPresetStoreTest : public testing::Test {
protected:
    QString folder() const { return m_root.filePath("Support/OLBRIX/Chains"); }
    ChainPresetStore store() const { return ChainPresetStore(folder()); }
    // A failed ASSERT_TRUE returns from this helper only, and the calling test goes on. The file
    // is flushed and closed when it leaves scope, so the bytes are there for the store once the
    // call returns.
    void writeFile(const QString& fileName, const QByteArray& bytes) const
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList files() const
    {
        // Hidden takes in names that begin with a dot, such as the temporary files of a save;
        // without it, the checks that nothing is left aside could not see them. Sorting by name
        // lets callers compare with a literal list.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_root;
};

TEST_F(ChainPresetStoreTest, TheFirstSaveCreatesTheFolderAndAPresetReadsBackEqual)
{
    // Listing a folder that does not exist gives an empty list and must not create it.
    EXPECT_TRUE(store().names().isEmpty());
    EXPECT_FALSE(QDir(folder()).exists());
    // One slot has a state and the other has none, so the equality below covers both forms of the
    // optional.
    const auto saved = preset("Vocals/Live", { slot("Trim", "YnBsaXN0MDA="), slot("Trim") });
    store().save(saved);
    EXPECT_EQ(files(), QStringList({ "Vocals%2FLive.json" }));
    EXPECT_EQ(store().names(), QStringList({ "Vocals/Live" }));
    EXPECT_EQ(store().load("Vocals/Live"), saved);
}

TEST_F(ChainPresetStoreTest, TheDefaultFolderIsOlbrixChainsInTheApplicationDataFolder)
{
    // The test only compares paths and saves nothing, so the user's real data folder is left
    // alone.
    const QString expected
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/OLBRIX/Chains";
    EXPECT_EQ(ChainPresetStore().directory(), expected);
    EXPECT_EQ(ChainPresetStore(std::nullopt).directory(), expected);
}

// The percent sign has to be escaped as well as the slash: "Vocal/Bus" becomes "Vocal%2FBus", so a
// preset literally named "Vocal%2FBus" must go elsewhere, to "Vocal%252FBus". Otherwise the two
// would meet in one file.
TEST_F(ChainPresetStoreTest, FileNamesEscapePercentAndSlashSoNoTwoNamesShareAFile)
{
    const struct {
        const char* name;
        const char* file;
    } names[] = {
        { "", ".json" },
        { ".Hidden Ünïcode", ".Hidden Ünïcode.json" },
        { "Vocal/Bus", "Vocal%2FBus.json" },
        { "Vocal-Bus", "Vocal-Bus.json" },
        { "Vocal%2FBus", "Vocal%252FBus.json" },
        { "50% wet", "50%25 wet.json" },
        { "a//b", "a%2F%2Fb.json" },
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(ChainPresetStore::fileName(n.name), n.file);
        // The slot carries the preset's own name, so a file overwritten by another preset would
        // show up when the slots are read back below.
        store().save(preset(n.name, { slot(n.name) }));
    }
    EXPECT_EQ(files().size(), std::size(names));
    for (const auto& n : names)
        EXPECT_EQ(store().load(n.name).slotList.at(0).name, n.name) << n.name;
    // Saving under an existing name replaces it.
    store().save(preset("Vocal/Bus"));
    EXPECT_EQ(files().size(), std::size(names));
    EXPECT_TRUE(store().load("Vocal/Bus").slotList.empty());
}

TEST_F(ChainPresetStoreTest, APresetIsFoundByTheNameInsideItsFileWhateverTheFileIsCalled)
{
    store().save(preset("Drums"));
    // After the rename the file name says "Old" while the content says "Drums", which separates
    // lookup by content from lookup by file name.
    ASSERT_TRUE(QFile::rename(QDir(folder()).filePath("Drums.json"), QDir(folder()).filePath("Old.json")));
    // What an earlier version wrote for "Vocal/Bus".
    writeFile("Vocal-Bus.json", preset("Vocal/Bus", { slot("Trim") }).encoded());

    const auto listing = store().list();
    EXPECT_EQ(listing.names(), QStringList({ "Drums", "Vocal/Bus" }));
    EXPECT_EQ(listing.fileFor("Drums"), "Old.json");
    EXPECT_EQ(listing.fileFor("Vocal/Bus"), "Vocal-Bus.json");
    EXPECT_EQ(listing.fileFor("Old"), std::nullopt);
    EXPECT_EQ(store().load("Drums", listing.fileFor("Drums")).name, "Drums");
    EXPECT_EQ(store().load("Vocal/Bus", listing.fileFor("Vocal/Bus")).slotList.size(), 1u);

    // Turns the outcome into text so that each refusal fits in one comparison. Only FileError is
    // caught; an exception of another type leaves the lambda and fails the test.
    const auto describe = [](const auto& attempt) {
        try {
            attempt();
        } catch (const FileError& error) {
            return error.description();
        }
        return QStringLiteral("no error");
    };
    // Without a file argument, load goes to the file the name maps to and does not search the
    // folder. Drums.json was renamed away, so nothing is found, though a listing would lead to
    // Old.json.
    EXPECT_EQ(describe([&] { store().load("Drums"); }), "no stored preset is named 'Drums'");
    // Here the mapped file exists but holds "Drums", so the message differs from that for a
    // missing file.
    EXPECT_EQ(
        describe([&] { store().load("Old"); }), "\u201cOld.json\u201d no longer holds the preset 'Old'");

    // Saving again goes into the file that holds the name; the other name is refused its file.
    store().save(preset("Vocal/Bus"), listing.fileFor("Vocal/Bus"));
    EXPECT_TRUE(store().load("Vocal/Bus", "Vocal-Bus.json").slotList.empty());
    QFile before(QDir(folder()).filePath("Vocal-Bus.json"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray held = before.readAll();
    // "Vocal-Bus" maps to Vocal-Bus.json, which holds "Vocal/Bus". The save must look at the name
    // inside before it replaces anything, or it would destroy a preset of another name.
    EXPECT_EQ(describe([&] { store().save(preset("Vocal-Bus", { slot("Other") })); }),
        "\u201cVocal-Bus.json\u201d already holds the preset 'Vocal/Bus'");
    QFile after(QDir(folder()).filePath("Vocal-Bus.json"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), held) << "the refused save left the file byte for byte";
    EXPECT_EQ(files(), QStringList({ "Old.json", "Vocal-Bus.json" }));
}

TEST_F(ChainPresetStoreTest, ListsPresetsSortedWithoutRegardToCaseAndSaysWhyOtherJsonFilesDoNotRead)
{
    store().save(preset("beta"));
    store().save(preset("Alpha"));
    store().save(preset("alpha2"));
    // A second file with the same name inside: both are listed, so the name appears twice.
    writeFile("copy.json", preset("beta").encoded());
    writeFile(".x.json", preset("hidden").encoded());
    // The extension is matched with its case, so this file and the one without an extension are
    // passed over. They appear neither among the presets nor among the unreadable files.
    writeFile("notes.JSON", preset("upper").encoded());
    writeFile("noextension", preset("bare").encoded());
    writeFile("other.json", R"({"hello": "world"})");
    writeFile("broken.json", "{ not json");
    writeFile("newer.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    // A directory may carry a preset's file name too; it has to be reported and not opened as a
    // file.
    QDir().mkpath(QDir(folder()).filePath("folder.json"));
    const auto listing = store().list();
    EXPECT_EQ(listing.names(), QStringList({ "Alpha", "alpha2", "beta", "beta", "hidden" }));
    EXPECT_EQ(store().names(), listing.names());
    std::vector<std::pair<QString, QString>> unreadable;
    for (const auto& file : listing.unreadable)
        unreadable.emplace_back(file.fileName, file.reason);
    ASSERT_EQ(unreadable.size(), 4u);
    EXPECT_EQ(unreadable[0].first, "broken.json");
    // Only the start is compared, because the rest of the message is the JSON parser's own
    // wording.
    EXPECT_TRUE(unreadable[0].second.startsWith("the preset file is damaged (data corrupted: "))
        << unreadable[0].second.toStdString();
    EXPECT_EQ(unreadable[1], std::make_pair(QString("folder.json"), QString("not a regular file")));
    EXPECT_EQ(unreadable[2],
        std::make_pair(
            QString("newer.json"), QString("the preset was saved by a newer version of OLBRIX (format 2)")));
    EXPECT_EQ(unreadable[3],
        std::make_pair(QString("other.json"),
            QString("the preset file is damaged (key not found at schemaVersion: no value for key "
                    "\"schemaVersion\")")));
}

// A name that is not valid UTF-8 cannot be opened by any text: it is listed as unreadable, never
// left out.
TEST_F(ChainPresetStoreTest, AFileWhoseNameIsNotValidUtf8IsListedAsUnreadable)
{
    store().save(preset("Kept"));
    const QByteArray raw = QFile::encodeName(QDir(folder()).filePath("Kept.json"));
    // Both escapes are followed by a character that is no hex digit, a space and a dot; a hex
    // digit there would be taken into the escape. The two bytes are invalid UTF-8 where they
    // stand.
    const QByteArray broken = QFile::encodeName(folder()) + "/Caf\xe9 \xff.json";
    // A hard link made with the system call can carry raw bytes as its name and shares the content
    // of Kept.json. The content is thus a good preset, and the name alone makes the entry
    // unreadable.
    ASSERT_EQ(::link(raw.constData(), broken.constData()), 0);
    const auto listing = store().list();
    EXPECT_EQ(listing.names(), QStringList({ "Kept" }));
    ASSERT_EQ(listing.unreadable.size(), 1u);
    // Each invalid byte turns into one U+FFFD in the name shown, so that name can no longer open
    // the file.
    EXPECT_EQ(listing.unreadable[0],
        (ChainPresetStore::Unreadable {
            QStringLiteral("Caf\uFFFD \uFFFD.json"), "its file name is not valid UTF-8" }));
    // QTemporaryDir, removing by text, would leave it behind.
    ::unlink(broken.constData());
}

// Files nobody should find among presets: a pipe, a link to an endless device, a huge file.
// None of them may hang, exhaust memory or stop the rest from listing.
TEST_F(ChainPresetStoreTest, APipeADeviceAndAHugeFileAreListedAsUnreadableAtOnce)
{
    store().save(preset("Kept"));
    const QString dir = folder();
    // Opening a pipe for reading normally blocks until someone opens it for writing, so the store
    // has to find out the kind of file without waiting on it.
    ASSERT_EQ(::mkfifo(QDir(dir).filePath("pipe.json").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", QDir(dir).filePath("zero.json")));
    {
        QFile huge(QDir(dir).filePath("huge.json"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte past the limit, to test the boundary itself. Growing the file by resize writes
        // no data, so on a file system with sparse files it takes hardly any space.
        ASSERT_TRUE(huge.resize(ChainPresetStore::kMaximumFileBytes + 1));
    }
    // Links are judged by what they point to: this one leads to a regular file and reads, while
    // the link to the device is refused.
    ASSERT_TRUE(QFile::link(QDir(dir).filePath("Kept.json"), QDir(dir).filePath("link.json")));

    const auto listing = store().list();
    EXPECT_EQ(listing.names(), QStringList({ "Kept", "Kept" })) << "a link to a preset reads";
    ASSERT_EQ(listing.unreadable.size(), 3u);
    EXPECT_EQ(listing.unreadable[0], (ChainPresetStore::Unreadable { "huge.json", "larger than 8 MiB" }));
    EXPECT_EQ(listing.unreadable[1], (ChainPresetStore::Unreadable { "pipe.json", "not a regular file" }));
    EXPECT_EQ(listing.unreadable[2], (ChainPresetStore::Unreadable { "zero.json", "not a regular file" }));

    // Gives an empty string when load does not throw, which can match none of the messages
    // expected below.
    const auto loadError = [this](const QString& name, const QString& file) {
        try {
            store().load(name, file);
        } catch (const FileError& error) {
            return error.description();
        }
        return QString();
    };
    // Naming the file outright must not get round the checks of the listing: the same reasons come
    // back, with "cannot read" and the file name in front.
    EXPECT_EQ(loadError("pipe", "pipe.json"), "cannot read \u201cpipe.json\u201d: not a regular file");
    EXPECT_EQ(loadError("zero", "zero.json"), "cannot read \u201czero.json\u201d: not a regular file");
    EXPECT_EQ(loadError("huge", "huge.json"), "cannot read \u201chuge.json\u201d: larger than 8 MiB");
}

TEST_F(ChainPresetStoreTest, LoadReportsAMissingFileAndWhatDoesNotDecode)
{
    try {
        store().load("Nothing");
        // Reached only if load returned without throwing; the catch alone would let a missing
        // exception pass unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.description(), "no stored preset is named 'Nothing'");
    }
    // The slot has a componentID but no name, so the path in the message must lead to the first
    // slot's missing key, slots[0].name.
    writeFile("Broken.json", R"({"name": "Broken", "schemaVersion": 1, "slots": [{"componentID": "x"}]})");
    try {
        store().load("Broken");
        ADD_FAILURE() << "loaded";
    } catch (const JsonDecodingError& error) {
        EXPECT_EQ(ChainPresetStore::describe(error),
            "the preset file is damaged (key not found at slots[0].name: no value for key \"name\")");
    }
    // Content that does not decode throws its own error types, not FileError; describe turns them
    // into the same reasons a listing gives.
    writeFile("Future.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    try {
        store().load("Future");
        ADD_FAILURE() << "a newer schema loaded";
    } catch (const ChainPresetDecodeError& error) {
        EXPECT_EQ(error.version(), 2);
        EXPECT_EQ(ChainPresetStore::describe(error),
            "the preset was saved by a newer version of OLBRIX (format 2)");
    }
}

TEST_F(ChainPresetStoreTest, ASaveThatCannotMakeItsFolderThrowsAndWritesNothing)
{
    writeFile("blocker", "a file where a folder should be");
    // The path runs through a regular file, so creating the folder fails with "Not a directory".
    const ChainPresetStore blocked(QDir(folder()).filePath("blocker/Chains"));
    try {
        blocked.save(preset("Kept"));
        ADD_FAILURE() << "saved";
    } catch (const FileError& error) {
        EXPECT_EQ(error.description(),
            "cannot create the folder \u201c" + QDir(folder()).filePath("blocker/Chains")
                + "\u201d: Not a directory");
    }
    // Listing does not throw when the folder cannot exist; it gives no names, as for a folder not
    // yet made.
    EXPECT_TRUE(blocked.names().isEmpty());
    // A folder in the way of the preset's file.
    QDir().mkpath(QDir(folder()).filePath("Taken.json"));
    try {
        store().save(preset("Taken"));
        ADD_FAILURE() << "saved";
    } catch (const FileError& error) {
        EXPECT_EQ(error.description(), "cannot write \u201cTaken.json\u201d: not a regular file");
    }
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath("Taken.json")).isDir());
}

// A full disk, short writes, a failed flush to the disk and a real limit of the system: a save
// either replaces the file whole or leaves the old one byte for byte, and says which.
TEST_F(ChainPresetStoreTest, ASaveThatCannotWriteEveryByteLeavesTheOldPresetByteForByte)
{
    store().save(preset("Mine", { slot("Trim", "YnBsaXN0MDA=") }));
    const QString path = QDir(folder()).filePath("Mine.json");
    // Opens the path afresh at each call, so it sees the file that carries the name at that
    // moment, even after a replacement. The fallback text makes a vanished file differ from the
    // old preset.
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    };
    const QByteArray old = bytes();
    // Three slots take well over 150 bytes, so each byte limit in the table below is hit before
    // the preset is fully written.
    const auto longer = preset("Mine", { slot("Trim"), slot("Trim"), slot("Trim") });

    // Each fault names the file, the bytes that go through before writing fails and the error it
    // then gives, followed by whether writes come up short and the error of the flush. An empty
    // byte count sets no limit, so in the last row all bytes are written and only the flush fails.
    const struct {
        const char* what;
        FileFault fault;
        const char* description;
    } faults[] = {
        { "the disk fills after 100 bytes", { "Mine.json", 100, ENOSPC },
            "cannot write \u201cMine.json\u201d: No space left on device" },
        { "the disk is full at once", { "Mine.json", 0, ENOSPC },
            "cannot write \u201cMine.json\u201d: No space left on device" },
        { "short writes, then a full disk", { "Mine.json", 150, ENOSPC, true },
            "cannot write \u201cMine.json\u201d: No space left on device" },
        { "the flush to the disk fails", { "Mine.json", std::nullopt, 0, false, EIO },
            "cannot write \u201cMine.json\u201d: Input/output error" },
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        FileFaults::set(f.fault);
        try {
            store().save(longer);
            ADD_FAILURE() << "reported as saved";
        } catch (const FileError& error) {
            EXPECT_EQ(error.description(), f.description);
        }
        // Cleared before the checks, and before the next round sets its own fault, so nothing but
        // the save meets it.
        FileFaults::clear();
        EXPECT_EQ(bytes(), old);
        EXPECT_EQ(files(), QStringList { "Mine.json" }) << "nothing written aside is left";
    }

    // Short writes alone are no failure: every byte still reaches the file.
    FileFaults::set({ "Mine.json", std::nullopt, 0, true });
    store().save(longer);
    FileFaults::clear();
    EXPECT_EQ(store().load("Mine"), longer);
    // Puts the first preset back, because the limit test below compares with the bytes read at the
    // start. This needs equal presets to be written as equal bytes.
    store().save(preset("Mine", { slot("Trim", "YnBsaXN0MDA=") }));

    // The system's own refusal: a file-size limit below the preset's size (root included).
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    rlimit limited = previous;
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString description;
    try {
        store().save(longer);
    } catch (const FileError& error) {
        description = error.description();
    }
    // The limit and the handler are restored before anything is checked, since both apply to the
    // whole process, including any log the test run writes to a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(description, "cannot write \u201cMine.json\u201d: File too large");
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(files(), QStringList { "Mine.json" });
}

TEST_F(ChainPresetStoreTest, ASaveRefusesToReplaceAFileThatHoldsAnythingButThisPresetOrNothing)
{
    // One file is valid JSON of a newer version and the next is no JSON at all. A save must keep
    // both, since it cannot tell what would be lost.
    writeFile("Future.json", R"({"name": "Future", "schemaVersion": 2, "slots": []})");
    writeFile("Notes.json", "my notes, not a preset");
    writeFile("Empty.json", "");
    const struct {
        const char* name;
        const char* description;
    } refused[] = {
        { "Future",
            "\u201cFuture.json\u201d holds a preset saved by a newer version of OLBRIX (format 2); it is "
            "kept" },
        { "Notes", "\u201cNotes.json\u201d is not a chain preset; it is kept" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            store().save(preset(r.name));
            ADD_FAILURE() << "replaced";
        } catch (const FileError& error) {
            EXPECT_EQ(error.description().toStdString(), std::string(r.description));
        }
    }
    QFile notes(QDir(folder()).filePath("Notes.json"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "my notes, not a preset");
    // An empty file has nothing to lose, so the save may take its place even though it does not
    // decode as a preset.
    store().save(preset("Empty"));
    EXPECT_EQ(store().load("Empty"), preset("Empty"));
}

// A save killed at its rename leaves its new file beside the preset: the next listing (the start's)
// removes every such file of a preset, and the next save of that preset its own; nothing else goes.
TEST_F(ChainPresetStoreTest, WhatAKilledSaveLeftAsideGoesAtTheNextListingOrSaveOfThatPreset)
{
    store().save(preset("Mine"));
    // The pattern is a dot, the preset's file name with its .json, a part in hex digits, then
    // .tmp.
    const QStringList leftBehind = { ".Mine.json.1a2b3c4d.tmp", ".Other.json.9f.tmp" };
    // Each name misses the pattern in one point: no hex part, letters that are not hex digits, a
    // file that is not .json, and no leading dot.
    const QStringList kept
        = { ".Mine.json.tmp", ".Mine.json.XYZ.tmp", ".notes.txt.1a.tmp", "Mine.json.1a.tmp" };
    for (const QString& file : leftBehind + kept)
        writeFile(file, "{\"name\": \"Mine\", \"sch");
    // The name fits the pattern but belongs to a directory, which neither the save nor the listing
    // may remove.
    QDir(folder()).mkdir(".Folder.json.ab.tmp");

    store().save(preset("Mine"));
    QStringList expected = QStringList { ".Folder.json.ab.tmp", ".Other.json.9f.tmp", "Mine.json" } + kept;
    // files() returns its entries sorted, so the list put together here has to be sorted before
    // the two can be compared.
    expected.sort();
    EXPECT_EQ(files(), expected) << "the save removed its own only";

    // Asking for the names changes the folder: this call is what removes the file left aside for
    // Other.json, a preset that is not even there.
    EXPECT_EQ(store().names(), QStringList { "Mine" });
    expected.removeAll(".Other.json.9f.tmp");
    EXPECT_EQ(files(), expected) << "the listing removed every preset's";
}

// A preset that names no version, or holds more inserts than any chain keeps (refused before its
// slots cost anything), is listed unreadable with its reason; versions 0 and below read as 1.
TEST_F(ChainPresetStoreTest, NoVersionOrTooManyInsertsIsListedUnreadableWithItsReason)
{
    const auto slotTexts = [](qsizetype count) {
        QByteArray text;
        for (qsizetype i = 0; i < count; ++i)
            text += QByteArray(i ? "," : "")
                + R"({"componentID":"61756678:7472696d:4f73736c","name":"Trim","manufacturer":"Ossel Audio","isBypassed":false})";
        return text;
    };
    // The version is passed as raw text with its own leading comma, so an empty one leaves the key
    // out altogether. For "Zero" with no slots the result is
    // {"name":"Zero","schemaVersion":0,"slots":[]}.
    const auto file = [&](const char* name, const QByteArray& version, qsizetype count) {
        return QByteArray(R"({"name":")") + name + "\"" + version + R"(,"slots":[)" + slotTexts(count) + "]}";
    };
    writeFile("Negative.json", file("Negative", R"(,"schemaVersion":-1)", 0));
    writeFile("Missing.json", file("Missing", "", 0));
    writeFile("Zero.json", file("Zero", R"(,"schemaVersion":0)", 0));
    // The two sides of the boundary: 256 inserts read, 257 are refused.
    writeFile("Most.json", file("Most", R"(,"schemaVersion":1)", ChainPreset::kMaximumSlots));
    writeFile("Many.json", file("Many", R"(,"schemaVersion":1)", ChainPreset::kMaximumSlots + 1));
    // At about 106 bytes a slot this file has roughly 1 MB, far below the 8 MiB limit, so it is
    // the count and not the size that refuses it.
    writeFile("Huge.json", file("Huge", R"(,"schemaVersion":1)", 10000));

    const auto listing = store().list();
    EXPECT_EQ(listing.names(), QStringList({ "Most", "Negative", "Zero" }));
    // Keyed by file name, so the comparison does not depend on the order of the listing.
    std::map<QString, QString> reasons;
    for (const auto& unreadable : listing.unreadable)
        reasons[unreadable.fileName] = unreadable.reason;
    const std::map<QString, QString> expected {
        { "Huge.json", "the preset holds 10000 inserts, more than the 256 a preset may keep" },
        { "Many.json", "the preset holds 257 inserts, more than the 256 a preset may keep" },
        { "Missing.json",
            "the preset file is damaged (key not found at schemaVersion: no value for key "
            "\"schemaVersion\")" },
    };
    EXPECT_EQ(reasons, expected);
    EXPECT_EQ(store().load("Most").slotList.size(), std::size_t(ChainPreset::kMaximumSlots));
    try {
        store().load("Many");
        ADD_FAILURE() << "recalled";
    } catch (const ChainPresetDecodeError& error) {
        EXPECT_EQ(error, ChainPresetDecodeError::tooManySlots(ChainPreset::kMaximumSlots + 1));
    }

    // What cannot be read back is not written either, and a file that cannot be read is kept.
    std::vector<ChainPreset::SlotState> tooMany(std::size_t(ChainPreset::kMaximumSlots + 1), slot("Trim"));
    const struct {
        const char* name;
        std::vector<ChainPreset::SlotState> slotStates;
        const char* description;
    } refused[] = {
        { "Long", tooMany, "a preset keeps at most 256 inserts; the chain holds 257" },
        { "Missing", {}, "\u201cMissing.json\u201d is not a chain preset; it is kept" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            store().save(preset(r.name, r.slotStates));
            ADD_FAILURE() << "saved";
        } catch (const FileError& error) {
            EXPECT_EQ(error.description().toStdString(), std::string(r.description));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("Long.json")));
}

// A name with half a surrogate pair would be written as something the reader refuses: the save
// says so and writes nothing; a whole pair saves and reads back.
TEST_F(ChainPresetStoreTest, ANameWithHalfASurrogatePairIsRefusedOnSave)
{
    // 0xD83C is a high surrogate, which means nothing without a low one after it.
    const QString half = QStringLiteral("Keys ") + QChar(char16_t(0xD83C));
    try {
        store().save(preset(half));
        ADD_FAILURE() << "saved";
    } catch (const FileError& error) {
        EXPECT_EQ(error.description(), "the name holds half of a surrogate pair, which no file can keep");
    }
    EXPECT_TRUE(files().isEmpty());
    // In UTF-16 this character is the pair D83C DFB9, so it begins with the very unit that was
    // refused alone above.
    const auto whole = preset(QStringLiteral("Keys \U0001F3B9"));
    store().save(whole);
    EXPECT_EQ(store().load(whole.name), whole);
}

TEST_F(ChainPresetStoreTest, DeleteRemovesAFileAndReportsAMissingOne)
{
    // The slash in the name checks that deletion goes through the same escaping as saving, here to
    // Gone%2FSoon.json.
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
    // -33.5 is exact in binary floating point, so the script can compare it for equality after the
    // trip through float and property list.
    unit->parameterTree().parameter(au::CompressorUnit::kThreshold)->setValue(-33.5f);
    const auto state = AudioUnitHost::fullStateBase64(*unit);
    ASSERT_TRUE(state);
    // The first slot differs from the second in its ID, name, maker, bypass flag and state, so a
    // mix-up of slots would be noticed.
    auto bypassed = slot("Look-Ahead Compressor", state);
    bypassed.componentID = "61756678:636f6d70:506c7279";
    bypassed.manufacturer = "Pellory Sound";
    bypassed.isBypassed = true;
    store().save(preset("Live/Set 1 — Ünïcode", { bypassed, slot("Trim") }));
    const QString path = QDir(folder()).filePath("Live%2FSet 1 — Ünïcode.json");
    ASSERT_TRUE(QFile::exists(path));

    // The script parses the file and writes it out again with sorted keys, an indent of two, " : "
    // after each key and "/" as "\/", then demands the same text. It goes on to decode the state
    // from Base64 and read it as a binary property list. Calling sys.exit with a text prints it to
    // standard error and ends with code 1, which the checks below pick up.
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
    // With -c the arguments after the script start at sys.argv[1], which is where it looks for the
    // path.
    python.start("python3", { "-c", script, path });
    ASSERT_TRUE(test::waitForChildProgram(python));
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The name is read from inside the file, so it has its plain slash again; trimming drops the
    // newline that print adds.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "Live/Set 1 — Ünïcode");
}

} // namespace
} // namespace olbrix
