/*
 * Tests a journal that keeps bus events as one JSON object a line, either as timed records through
 * appendRecord and loadRecords or as bare events through append and load. The fixture gives each
 * test a new temporary folder and a journal whose file does not exist until the test appends to it
 * or writes raw bytes there. Results are judged from two sides: the exact bytes on disk, and the
 * entries and skipped-line count that a read returns. Further tests cover damaged lines, file
 * system errors, rotation at a size bound and a read that is cancelled part way.
 */
#include "core/BusEventPark.h"

#include "PythonCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace olbrix;

namespace {

// Goes through whole milliseconds, and the cast drops anything finer: 1.5 becomes 1500 ms. The
// fixed UTC zone keeps results independent of the machine's own zone.
QDateTime seconds(double value)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value * 1000.0), QTimeZone::utc());
}

BusEvent note(std::uint8_t number, std::uint8_t velocity, std::int64_t channel = 1)
{
    return BusEvent { { MasterBank::studio, channel }, BusEvent::Kind::note, number, velocity };
}

// The exact bytes, without the newline, that a record of note(60, 100) at 1.5 seconds must
// produce. Tests also cut, repeat and edit this text to build their files, so a change here
// reaches their expectations too.
const char* const kLine
    = R"({"at":1.5,"event":{"address":{"bank":0,"channel":1},"kind":"note","number":60,"value":100}})";

class BusEventParkTest : public ::testing::Test {
protected:
    QByteArray contents() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly truncates, and makes the folders first because a
    // test may call it before anything was appended. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void write(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The order of these three members matters: path is computed from dir, and park is built from
    // path, and members are initialised in the order they are declared.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("OLBRIX/deeper/midi_journal.jsonl"));
    BusEventPark park { path };
};

} // namespace

TEST_F(BusEventParkTest, AppendCreatesFoldersAndWritesCompactLines)
{
    park.appendRecord({ seconds(1.5), note(60, 100) });
    EXPECT_EQ(contents(), QByteArray(kLine) + '\n');
    const QByteArray first = contents();

    park.appendRecord(
        { seconds(1765500000.123), BusEvent { { MasterBank::studio, 16 }, BusEvent::Kind::cc, 7, 0 } });
    const QByteArray both = contents();
    // The second append must leave the first line's bytes untouched; the check below then looks
    // only at what was added after them.
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_EQ(both.mid(first.size()),
        QByteArray(
            R"({"at":1765500000.123,"event":{"address":{"bank":0,"channel":16},"kind":"cc","number":7,"value":0}})")
            + '\n');

    const auto read = park.loadRecords();
    EXPECT_EQ(read.skippedLines, 0);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0], (BusEventRecord { seconds(1.5), note(60, 100) }));
    EXPECT_EQ(read.entries[1].at, seconds(1765500000.123));
}

TEST_F(BusEventParkTest, MissingOrEmptyFileReadsEmpty)
{
    EXPECT_TRUE(park.loadRecords().entries.empty());
    // Reading a journal that is not there gives an empty result and must not create the file as a
    // side effect.
    EXPECT_FALSE(QFileInfo::exists(path));
    write({});
    const auto read = park.loadRecords();
    EXPECT_TRUE(read.entries.empty());
    EXPECT_EQ(read.skippedLines, 0);
}

TEST_F(BusEventParkTest, ReadsAnyLineBreaksAndBlankLines)
{
    const QByteArray line(kLine);
    // Five records parted by CRLF, LF, a lone CR, U+2028 (E2 80 A8) and U+0085 (C2 85). The blank
    // lines, the stray vertical tab, form feed and tab, and the trailing spaces must count neither
    // as records nor as skipped lines.
    write(line + "\r\n\r\n  \t \n" + line + "\r" + line + "\xE2\x80\xA8" + line + "\xC2\x85\v\f\t" + line
        + "  ");
    const auto read = park.loadRecords();
    EXPECT_EQ(read.entries.size(), 5u);
    EXPECT_EQ(read.skippedLines, 0);
}

TEST_F(BusEventParkTest, UndecodableLinesAreSkippedAndCounted)
{
    const QByteArray line(kLine);
    // In order: a bank past the last one (4), an unknown kind, a bare event without its time, a
    // line cut short, and bytes that are not UTF-8. A good line follows each, so 1 + 5 = 6 entries
    // show that a bad line does not take its neighbour with it.
    const QByteArray bad[] = {
        R"({"at":2,"event":{"address":{"bank":5,"channel":1},"kind":"note","number":60,"value":1}})",
        R"({"at":2,"event":{"address":{"bank":0,"channel":1},"kind":"off","number":60,"value":1}})",
        R"({"address":{"bank":0,"channel":1},"kind":"note","number":60,"value":1})",
        "{\"at\":2,\"event\":{\"address\":{\"ba",
        "\xFF\xFE not text",
    };
    QByteArray text = line + '\n';
    for (const QByteArray& b : bad)
        text += b + '\n' + line + '\n';
    write(text);
    const auto read = park.loadRecords();
    EXPECT_EQ(read.entries.size(), 6u);
    EXPECT_EQ(read.skippedLines, 5);
}

TEST_F(BusEventParkTest, OutOfRangeValuesReadAsTheyStand)
{
    // Channel 0 and number 200 lie outside what BusAddress::create and BusEvent::create accept,
    // yet the line is read unchanged: loading checks the shape of a line, not MIDI ranges.
    write(R"({"at":3.25,"event":{"address":{"bank":0,"channel":0},"kind":"note","number":200,"value":100}})");
    const auto read = park.loadRecords();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0], (BusEventRecord { seconds(3.25), note(200, 100, 0) }));
}

// A crash or a full disk mid-append leaves a torn last line: the read keeps every record
// before it, and the next append starts on a line of its own.
TEST_F(BusEventParkTest, TornLastLineLosesOnlyItself)
{
    park.appendRecord({ seconds(1.5), note(60, 100) });
    // Rewrites the good line and adds the first 30 bytes of another with no newline, which is how
    // an interrupted append ends.
    write(contents() + QByteArray(kLine).left(30));
    auto read = park.loadRecords();
    EXPECT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.skippedLines, 1);

    park.appendRecord({ seconds(2.5), note(62, 1) });
    read = park.loadRecords();
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[1], (BusEventRecord { seconds(2.5), note(62, 1) }));
    EXPECT_EQ(read.skippedLines, 1);
    // The expected tail is kLine edited into the new record: 1.5 to 2.5, 60 to 62, 100 to 1. The
    // newline in front of it is the one that closes the torn line.
    EXPECT_TRUE(contents().endsWith(QByteArray("\n")
        + QByteArray(kLine).replace("1.5", "2.5").replace("60", "62").replace("100", "1") + '\n'));
}

TEST_F(BusEventParkTest, OlderLineFormat)
{
    // The older form is the bare event with no time, and line() already includes the final
    // newline.
    EXPECT_EQ(BusEventPark::line(note(60, 100)),
        QByteArray(R"({"address":{"bank":0,"channel":1},"kind":"note","number":60,"value":100})") + '\n');
    park.append(note(60, 100));
    park.append(BusEvent { { MasterBank::studio, 2 }, BusEvent::Kind::program, 3, 0 });
    const auto events = park.load();
    EXPECT_EQ(events.entries,
        (std::vector<BusEvent> {
            note(60, 100), BusEvent { { MasterBank::studio, 2 }, BusEvent::Kind::program, 3, 0 } }));
    // Each format refuses the other's lines.
    EXPECT_EQ(park.loadRecords().skippedLines, 2);
    // The file now holds two bare lines and one timed line, so load() skips exactly one.
    park.appendRecord({ seconds(1.5), note(60, 100) });
    EXPECT_EQ(park.load().skippedLines, 1);
}

TEST_F(BusEventParkTest, FileSystemFailuresAreThrown)
{
    // A plain file where the folder should be.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_THROW(
        BusEventPark(blocker + QStringLiteral("/sub/j.jsonl")).appendRecord({ seconds(1), note(60, 1) }),
        FileError);
    // A folder where the file should be.
    QDir().mkpath(path);
    EXPECT_THROW(park.appendRecord({ seconds(1), note(60, 1) }), FileError);
    EXPECT_THROW(park.loadRecords(), FileError);
}

// /proc exists, and not even root may create a file in it.
TEST_F(BusEventParkTest, CannotCreateFile)
{
    // Caught by hand rather than with EXPECT_THROW, because the error's kind and system code are
    // examined as well. ADD_FAILURE covers the case where nothing is thrown.
    try {
        BusEventPark(QStringLiteral("/proc/olbrix_midi_journal.jsonl"))
            .appendRecord({ seconds(1), note(60, 1) });
        ADD_FAILURE() << "append succeeded";
    } catch (const BusEventParkError& error) {
        EXPECT_EQ(error.kind(), BusEventParkError::Kind::cannotCreateFile);
        EXPECT_NE(error.systemError(), 0) << "the system's reason is kept";
        EXPECT_EQ(error, BusEventParkError(BusEventParkError::Kind::cannotCreateFile, error.systemError()));
    }
}

// An independent reader: Python's json must parse every line, and its compact sorted form must
// match each line byte for byte.
TEST_F(BusEventParkTest, IndependentReaderAgreesWithLines)
{
    park.appendRecord({ seconds(1.5), note(60, 100) });
    park.appendRecord(
        { seconds(1765500000.123), BusEvent { { MasterBank::clock, 16 }, BusEvent::Kind::cc, 87, 127 } });
    park.appendRecord(
        { seconds(-0.25), BusEvent { { MasterBank::studio, 3 }, BusEvent::Kind::program, 0, 0 } });
    // Zero must be written as 0. The script strips ".0" from a whole float before it compares, so
    // a line holding 0.0 would not match.
    park.appendRecord({ seconds(0), note(1, 1) });
    const QString script = QStringLiteral(R"(
import json, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\n') and b'\r' not in raw
lines = raw.split(b'\n')[:-1]
assert len(lines) == 4, lines
for line in lines:
    value = json.loads(line.decode('utf-8'))
    assert list(value.keys()) == ['at', 'event']
    assert list(value['event'].keys()) == ['address', 'kind', 'number', 'value']
    assert list(value['event']['address'].keys()) == ['bank', 'channel']
    expected = json.dumps(value, separators=(',', ':'), sort_keys=True).encode('utf-8')
    if isinstance(value['at'], float) and value['at'].is_integer():
        expected = expected.replace(b'.0,', b',')
    if line != expected:
        print(line, expected)
        sys.exit(1)
)");
    // The exit code is 0 only if no assertion in the script failed and no line differed. Since
    // json.loads keeps the order of keys, the key lists it checks are the order in the file.
    EXPECT_EQ(test::runPython(script, { path }), 0);
}

// Past its bound the journal moves whole to the rotated file and starts afresh: the two together
// keep the newest events, every line whole, and never more than twice the bound.
TEST_F(BusEventParkTest, AFullJournalMovesToTheRotatedFileAndStartsAfresh)
{
    // Every line below is as long as this one: three lines a file.
    park.appendRecord({ seconds(9), note(9, 100) });
    // The bound is measured from a real line rather than written as a number, so it follows the
    // line format. The sample is removed next, so that the bounded journal starts with no file.
    const qint64 bound = 3 * QFileInfo(path).size();
    ASSERT_TRUE(QFile::remove(path));
    const BusEventPark small(path, bound);
    EXPECT_EQ(small.rotatedPath(), path + QStringLiteral(".1"));
    // Reads through a separate journal object, so it sees what is on disk. A rotated file that
    // does not exist yet reads as an empty list, which the first step relies on.
    const auto numbers = [](const QString& file) {
        std::vector<int> found;
        for (const BusEventRecord& r : BusEventPark(file).loadRecords().entries)
            found.push_back(r.event.number);
        return found;
    };
    // Three lines fill the file exactly to the bound and stay. The fourth would pass it, so 1 to 3
    // move to the rotated file and 4 starts a new one. The seventh does the same with 4 to 6,
    // replacing 1 to 3.
    const struct {
        int appended; // events 1, 2, … so far
        std::vector<int> current;
        std::vector<int> rotated;
    } steps[] = {
        { 3, { 1, 2, 3 }, {} }, { 4, { 4 }, { 1, 2, 3 } }, { 6, { 4, 5, 6 }, { 1, 2, 3 } },
        { 7, { 7 }, { 4, 5, 6 } }, // the older rotated file goes
    };
    // Kept outside the loop so that each step appends only the events still lacking: 3, then 1,
    // then 2, then 1.
    int next = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.appended);
        for (; next <= step.appended; ++next)
            small.appendRecord({ seconds(next), note(static_cast<std::uint8_t>(next), 100) });
        EXPECT_EQ(numbers(path), step.current);
        EXPECT_EQ(numbers(small.rotatedPath()), step.rotated);
        EXPECT_EQ(BusEventPark(small.rotatedPath()).loadRecords().skippedLines, 0);
        EXPECT_LE(QFileInfo(path).size(), bound);
    }
}

// A read of many lines asks whether it is still wanted every thousand lines or so, and stops there
// with what it has; asked nothing, it reads every line.
TEST_F(BusEventParkTest, ReadingLinesStopsOnceCancelled)
{
    // "{}" is valid JSON but no record, so the 10000 lines split evenly into 5000 entries and 5000
    // skipped.
    const QByteArray lines = (QByteArray(kLine) + "\n{}\n").repeated(5000);
    const auto whole = BusEventPark::recordsIn(lines);
    EXPECT_EQ(whole.entries.size(), 5000u);
    EXPECT_EQ(whole.skippedLines, 5000);

    int asked = 0;
    // Answers yes at the second question. That asked ends at exactly 2 shows that nothing is asked
    // after the yes.
    const auto stopped = BusEventPark::recordsIn(lines, [&] { return ++asked == 2; });
    EXPECT_EQ(asked, 2);
    // Skipped lines count as read too. The range is wide on purpose: it fixes that reading stopped
    // long before 10000 lines, not the exact interval between questions.
    const auto read = static_cast<qsizetype>(stopped.entries.size()) + stopped.skippedLines;
    EXPECT_GE(read, 2);
    EXPECT_LE(read, 4096);
}
