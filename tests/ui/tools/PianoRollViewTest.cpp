#include "ui/tools/PianoRollView.h"

#include "ToolArtifacts.h"
#include "core/BusEventPark.h"
#include "core/FileAccess.h"
#include "support/HeldTimers.h"
#include "support/ResidentMemory.h"
#include "ui/palettes/Tivane.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/PianoRollEventList.h"
#include "ui/tools/PianoRollEventModel.h"
#include "ui/tools/PianoRollRecord.h"
#include "ui/tools/PianoRollText.h"
#include "ui/tools/PianoRollTimeline.h"
#include "ui/widgets/Contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

const QDateTime kStart = QDateTime(QDate(2026, 5, 6), QTime(9, 0, 0), QTimeZone::utc());

BusEventRecord record(
    double seconds, BusEvent::Kind kind, std::int64_t channel, std::uint8_t number, std::uint8_t value)
{
    return { kStart.addMSecs(static_cast<qint64>(seconds * 1000)),
        BusEvent { { MasterBank::studio, channel }, kind, number, value } };
}

// A thin mark (the 1.5 pt CC bar) only partly covers a pixel: near its colour, not equal.
bool closerTo(const QColor& painted, const QColor& mark, const QColor& background)
{
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    return distance(painted, mark) < distance(painted, background);
}

// Until the read that showing or "Refresh" started has come in.
void settle(const PianoRollView& view)
{
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !view.isReading(); }, std::chrono::seconds(20)));
}

class PianoRollViewTest : public ::testing::Test {
protected:
    void append(const BusEventRecord& r) const { BusEventPark(path).appendRecord(r); }
    void appendRaw(const QByteArray& bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    QString cell(PianoRollView& view, int row, int column) const
    {
        QAbstractItemModel* model = view.eventList()->model();
        return model->data(model->index(row, column)).toString();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("OLBRIX/midi_journal.jsonl"));
};

TEST_F(PianoRollViewTest, NoJournalShowsTheEmptyStateWithoutError)
{
    PianoRollView view(path);
    view.show();
    settle(view);
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_FALSE(view.loadError());
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 events · Studio bank · read-only"));
    EXPECT_FALSE(view.errorLabel()->isVisible());
    view.resize(900, 560);
    test::saveArtifact(&view, QStringLiteral("pianoroll-empty"));
}

// Until a whole read has come in, the roll says it is reading, not that the journal is empty.
TEST_F(PianoRollViewTest, SaysItIsReadingUntilTheReadComesIn)
{
    struct Case {
        int events;
        bool emptyAfter;
    };
    for (const Case c : { Case { 0, true }, Case { 3, false } }) {
        SCOPED_TRACE(c.events);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < c.events; ++i)
            append(record(i, BusEvent::Kind::note, 1, 60, 100));
        PianoRollView view(path);
        view.show();
        // The outcome comes through the main thread's event loop: not yet.
        EXPECT_TRUE(view.showsEmptyState());
        EXPECT_EQ(view.emptyTitleLabel()->text(), QStringLiteral("Reading the journal…"));
        settle(view);
        EXPECT_EQ(view.showsEmptyState(), c.emptyAfter);
        EXPECT_EQ(view.emptyTitleLabel()->text(), QStringLiteral("Journal is empty."));
        EXPECT_EQ(view.records().size(), static_cast<std::size_t>(c.events));
    }
}

// A rotated file that cannot be read (here, larger than any read takes in) keeps none of the
// journal's own events from showing; the header says why the older ones are missing.
TEST_F(PianoRollViewTest, AnUnreadableOlderFileLeavesTheJournalShowing)
{
    for (int i = 0; i < 3; ++i)
        append(record(i, BusEvent::Kind::note, 1, 60, 100));
    {
        QFile older(BusEventPark::rotatedPath(path));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_TRUE(older.resize(BusEventPark::kMaximumReadBytes + 1)); // sparse: no disk used
    }
    PianoRollView view(path);
    view.show();
    settle(view);
    EXPECT_EQ(view.records().size(), 3u);
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_FALSE(view.loadError());
    const QString why = QStringLiteral("Older journal unreadable: ") + BusEventPark::rotatedPath(path)
        + QStringLiteral(": larger than 256 MiB");
    EXPECT_EQ(view.olderError(), why);
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.errorLabel()->text(), why);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 events · Studio bank · read-only"));
    EXPECT_TRUE(view.reachLabel()->isVisible());

    ASSERT_TRUE(QFile::remove(BusEventPark::rotatedPath(path)));
    view.refreshButton()->click();
    settle(view);
    EXPECT_FALSE(view.olderError());
    EXPECT_FALSE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.records().size(), 3u);
}

int threadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Closing the roll while it reads a long journal stops the read: its thread ends soon after and
// nothing it read arrives anywhere.
TEST_F(PianoRollViewTest, ClosingWhileReadingStopsTheRead)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    appendRaw(QByteArray("{}\n").repeated(3000000));
    const int before = threadCount();
    {
        PianoRollView view(path);
        view.show();
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(50));
        ASSERT_TRUE(view.isReading());
    }
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return threadCount() <= before; }, std::chrono::seconds(20)));
}

// Opening and closing the roll as the application does (through the window registry) keeps
// nothing: after a warm-up, 300 more openings (each until its read came in) leave resident memory
// where it was, give or take what the allocator holds back. (Each opening kept about 16 kB: the
// style's cached drawings under its own palette's key.)
TEST_F(PianoRollViewTest, OpeningAndClosingManyTimesKeepsNoMemory)
{
    if (!test::kResidentSizeReadable)
        GTEST_SKIP() << "resident size means nothing under AddressSanitizer";
    for (int i = 0; i < 20; ++i)
        append(record(i, BusEvent::Kind::note, 1 + i % 16, 60, 100));
    const QString id = QStringLiteral("pianoroll");
    WindowRegistry windows;
    windows.setFactory(id, [this] { return new PianoRollView(path); });
    const auto cycle = [&] {
        windows.open(id);
        auto* view = qobject_cast<PianoRollView*>(windows.window(id));
        ASSERT_TRUE(view);
        settle(*view);
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (int i = 0; i < 50; ++i)
        cycle();
    const qint64 before = test::residentBytes();
    for (int i = 0; i < 300; ++i)
        cycle();
    const qint64 grown = test::residentBytes() - before;
    EXPECT_LT(grown, qint64 { 1 } << 20) << grown / 300 << " bytes per opening";
}

// The "Follow" box shows on the dark header, checked or not: its fill stands out from the header
// as a control's outline must (3:1), and its mark reads on its fill.
TEST_F(PianoRollViewTest, TheFollowBoxShowsOnItsHeader)
{
    PianoRollView view(path);
    view.show();
    settle(view);
    QCheckBox* box = view.followBox();
    for (const bool checked : { false, true }) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        box->setChecked(checked);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QImage image = box->grab().toImage();
        const QColor header = box->parentWidget()->palette().color(QPalette::Window);
        const QColor fill = image.pixelColor(indicator.left() + 2, indicator.bottom() - 2);
        EXPECT_GE(Contrast::ratio(fill, header), 3.0)
            << fill.name().toStdString() << " on " << header.name().toStdString();
    }
    box->setChecked(false);
    EXPECT_GE(Contrast::ratio(box->palette().color(QPalette::Text), box->palette().color(QPalette::Base)),
        Contrast::kReadable)
        << "the mark on the box";
}

TEST_F(PianoRollViewTest, ListsEventsNewestFirstWithTheirActions)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    append(record(1.5, BusEvent::Kind::cc, 3, 7, 127));
    append(record(100, BusEvent::Kind::program, 2, 0, 0));
    PianoRollView view(path);
    view.resize(900, 560);
    view.show();
    settle(view);

    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 events · Studio bank · read-only"));
    ASSERT_EQ(view.eventList()->model()->rowCount(), 3);
    EXPECT_EQ(cell(view, 0, PianoRollEventModel::eventColumn), QStringLiteral("ch 2 · program 0"));
    EXPECT_EQ(cell(view, 0, PianoRollEventModel::bindingColumn), QStringLiteral("unbound"));
    EXPECT_EQ(cell(view, 1, PianoRollEventModel::bindingColumn), QStringLiteral("strip 3 gain → 2.00"));
    EXPECT_EQ(cell(view, 2, PianoRollEventModel::eventColumn), QStringLiteral("ch 1 · note 60 vel 100"));
    EXPECT_EQ(cell(view, 2, PianoRollEventModel::bindingColumn), QStringLiteral("engage / disengage"));
    QAbstractItemModel* model = view.eventList()->model();
    EXPECT_EQ(
        model->data(model->index(2, PianoRollEventModel::bindingColumn), Qt::ForegroundRole).value<QColor>(),
        Tivane::accent);
    EXPECT_EQ(
        model->data(model->index(0, PianoRollEventModel::bindingColumn), Qt::ForegroundRole).value<QColor>(),
        Tivane::dim);
    // 100 s at 24 px/s: 2504 wide, scrolls.
    EXPECT_EQ(view.timeline()->canvasWidth(), 2504);
    EXPECT_GT(view.timeline()->horizontalScrollBar()->maximum(), 0);
    test::saveArtifact(&view, QStringLiteral("pianoroll"));
}

TEST_F(PianoRollViewTest, PaintsEachMarkWhereTheLaneAndTimeSay)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    append(record(10, BusEvent::Kind::cc, 16, 7, 127));
    append(record(20, BusEvent::Kind::program, 2, 0, 0));
    PianoRollView view(path);
    view.resize(900, 560);
    view.show();
    settle(view);
    const QImage image = view.timeline()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(44, 30), Tivane::accent);
    EXPECT_TRUE(closerTo(image.pixelColor(44 + 240, 270), Tivane::warn, Tivane::bg));
    EXPECT_TRUE(closerTo(image.pixelColor(44 + 240, 264), Tivane::warn, Tivane::bg));
    EXPECT_FALSE(closerTo(image.pixelColor(44 + 240, 261), Tivane::warn, Tivane::bg));
    EXPECT_EQ(image.pixelColor(44 + 480, 46), Tivane::accentSoft);
    EXPECT_EQ(view.timeline()->lastPaintedEvents(), 3);
}

TEST_F(PianoRollViewTest, TornLinesAreSkippedAndCountedTheRestStillShows)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    appendRaw(R"({"at":1778058001.0,"event":{"address":{"ba)"
              "\n");
    append(record(2, BusEvent::Kind::note, 1, 62, 90));
    appendRaw(R"({"at":1778058003.0,"ev)");
    PianoRollView view(path);
    view.show();
    settle(view);
    EXPECT_EQ(view.records().size(), 2u);
    EXPECT_FALSE(view.loadError());
    EXPECT_EQ(view.skippedLines(), 2);
    EXPECT_TRUE(view.skippedLabel()->isVisible());
    EXPECT_EQ(view.skippedLabel()->text(), QStringLiteral("2 unreadable journal lines skipped"));
    EXPECT_FALSE(view.showsEmptyState());
}

TEST_F(PianoRollViewTest, AnUnreadableJournalKeepsTheEarlierListAndSaysWhy)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    PianoRollView view(path);
    view.show();
    settle(view);
    ASSERT_EQ(view.records().size(), 1u);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file was: cannot be read as a file
    view.refreshButton()->click();
    settle(view);
    ASSERT_TRUE(view.loadError());
    EXPECT_TRUE(view.loadError()->startsWith(QStringLiteral("Journal unreadable: ")));
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.records().size(), 1u);

    ASSERT_TRUE(QDir(path).removeRecursively());
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    append(record(1, BusEvent::Kind::note, 1, 60, 100));
    view.refreshButton()->click();
    settle(view);
    EXPECT_FALSE(view.loadError());
    EXPECT_FALSE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.records().size(), 2u);
}

// A journal edited by hand or torn by a crash: channels, values and times far out of range read
// back unchanged from the journal, and the piano roll places them in range, with no overflow.
TEST_F(PianoRollViewTest, ValuesOutOfRangeAreShownInRangeWithoutOverflow)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    appendRaw(
        R"({"at":-9000000000000000,"event":{"address":{"bank":0,"channel":-9223372036854775807},"kind":"note","number":255,"value":255}})"
        "\n"
        R"({"at":9000000000000000,"event":{"address":{"bank":0,"channel":9223372036854775807},"kind":"cc","number":7,"value":200}})"
        "\n"
        R"({"at":1.5,"event":{"address":{"bank":0,"channel":0},"kind":"program","number":200,"value":0}})"
        "\n");
    ASSERT_EQ(BusEventPark(path).loadRecords().entries.at(2).event.number, 200)
        << "the journal keeps what it read";
    PianoRollView view(path);
    view.resize(900, 560);
    view.show();
    settle(view);
    ASSERT_EQ(view.records().size(), 3u);
    EXPECT_FALSE(view.loadError());
    EXPECT_EQ(cell(view, 2, PianoRollEventModel::eventColumn), QStringLiteral("ch 1 · note 127 vel 127"));
    EXPECT_EQ(cell(view, 1, PianoRollEventModel::eventColumn), QStringLiteral("ch 16 · CC7 = 127"));
    EXPECT_EQ(cell(view, 0, PianoRollEventModel::eventColumn), QStringLiteral("ch 1 · program 127"));
    EXPECT_EQ(view.records()[0].at.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(view.records()[1].at.toMSecsSinceEpoch(), PianoRollRecord::kLatestMilliseconds);
    EXPECT_TRUE(std::isfinite(view.timeline()->canvasWidth()));
    view.timeline()->horizontalScrollBar()->setValue(view.timeline()->horizontalScrollBar()->maximum());
    view.timeline()->viewport()->grab();
}

TEST_F(PianoRollViewTest, ZoomMovesEveryPositionAtOnce)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    append(record(100, BusEvent::Kind::note, 1, 60, 100));
    PianoRollView view(path);
    view.show();
    settle(view);
    EXPECT_EQ(view.pixelsPerSecond(), 24);
    view.zoomSlider()->setValue(80 * PianoRollView::zoomSliderScale);
    EXPECT_EQ(view.pixelsPerSecond(), 80);
    EXPECT_EQ(view.timeline()->canvasWidth(), 100 * 80 + 104);
    view.zoomSlider()->setValue(0);
    EXPECT_EQ(view.pixelsPerSecond(), 2);
}

TEST_F(PianoRollViewTest, FollowReloadsEverySecondUntilSwitchedOff)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    PianoRollView view(path);
    view.show();
    settle(view);
    // The test ticks the follow timer itself: on a loaded machine a real tick could come any time.
    test::HeldTimers held { &PianoRollView::staticMetaObject };
    view.followBox()->click();
    QTimer* timer = view.followTimer();
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    append(record(1, BusEvent::Kind::note, 1, 62, 100));
    QApplication::processEvents();
    EXPECT_EQ(view.records().size(), 1u) << "the first reload comes a second later, not at once";
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    settle(view);
    EXPECT_EQ(view.records().size(), 2u);
    append(record(2, BusEvent::Kind::note, 1, 62, 100));
    // Switching off runs one last read and stops the ticks.
    view.followBox()->click();
    settle(view);
    EXPECT_EQ(view.records().size(), 3u);
    EXPECT_FALSE(timer->isActive());
}

// Following reads only what was appended: a line still being written waits for its line feed,
// and a rotation of the journal brings a whole read, after which the header says how far back
// the roll reaches.
TEST_F(PianoRollViewTest, FollowTakesInWhatWasAppendedAndARotation)
{
    append(record(0, BusEvent::Kind::note, 1, 60, 100));
    PianoRollView view(path);
    view.show();
    settle(view);
    EXPECT_FALSE(view.reachLabel()->isVisible());
    view.followBox()->click();

    const QByteArray line
        = QJsonDocument(record(1, BusEvent::Kind::cc, 2, 7, 64).toJson()).toJson(QJsonDocument::Compact);
    appendRaw(line.left(20));
    EXPECT_FALSE(
        dispatch::pumpMainUntil([&] { return view.records().size() != 1; }, std::chrono::milliseconds(1500)));
    appendRaw(line.mid(20) + '\n');
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return view.records().size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(view.records()[1].event.address.channel, 2);
    EXPECT_EQ(view.skippedLines(), 0) << "the line was whole once its line feed came";
    EXPECT_EQ(cell(view, 0, PianoRollEventModel::eventColumn), QStringLiteral("ch 2 · CC7 = 64"));

    // The journal full: it moves to the rotated file and the next event starts it afresh.
    const BusEventPark full(path, 1);
    full.appendRecord(record(2, BusEvent::Kind::note, 3, 62, 100));
    ASSERT_TRUE(QFileInfo::exists(full.rotatedPath()));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return view.records().size() == 3; }, std::chrono::seconds(5)));
    EXPECT_EQ(view.records()[2].event.address.channel, 3);
    EXPECT_TRUE(view.reachLabel()->isVisible());
    EXPECT_EQ(view.reachLabel()->text(), PianoRollText::reach(kStart, true));
    EXPECT_EQ(view.eventList()->model()->rowCount(), 3);
    view.followBox()->click();
    settle(view);
}

// The reader takes a file in pieces: a journal and an append each longer than several pieces
// show, after the follow read, what a whole read of the same file shows.
TEST_F(PianoRollViewTest, AFollowReadOfManyPiecesShowsWhatAWholeReadShows)
{
    const auto lines = [](int from, int count) {
        QByteArray bytes;
        for (int i = from; i < from + count; ++i) {
            const auto kind = static_cast<BusEvent::Kind>(i % 3);
            const BusEventRecord r
                = record(i * 0.25, kind, 1 + i % 16, static_cast<std::uint8_t>(i % 128), 100);
            bytes += QJsonDocument(r.toJson()).toJson(QJsonDocument::Compact) + '\n';
        }
        return bytes;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray first = lines(0, 6000);
    const QByteArray more = lines(6000, 6000);
    ASSERT_GT(first.size(), 2 * FileAccess::kReadPieceBytes);
    ASSERT_GT(more.size(), 2 * FileAccess::kReadPieceBytes);
    appendRaw(first);
    PianoRollView view(path);
    view.show();
    settle(view);
    ASSERT_EQ(view.records().size(), 6000u);
    test::HeldTimers held { &PianoRollView::staticMetaObject };
    view.followBox()->click();
    appendRaw(more);
    ASSERT_TRUE(QMetaObject::invokeMethod(view.followTimer(), "timeout"));
    settle(view);

    PianoRollView whole(path);
    whole.show();
    settle(whole);
    ASSERT_EQ(whole.records().size(), 12000u);
    EXPECT_TRUE(view.records() == whole.records());
    EXPECT_EQ(view.skippedLines(), 0);
    EXPECT_EQ(view.countLabel()->text(), whole.countLabel()->text());
    EXPECT_EQ(view.timeline()->canvasWidth(), whole.timeline()->canvasWidth());
    ASSERT_EQ(view.eventList()->model()->rowCount(), 12000);
    for (const int row : { 0, 1, 5999, 6000, 11999 }) {
        for (const int column : { PianoRollEventModel::stampColumn, PianoRollEventModel::eventColumn,
                 PianoRollEventModel::bindingColumn })
            EXPECT_EQ(cell(view, row, column), cell(whole, row, column)) << row << ", " << column;
    }
    EXPECT_EQ(cell(view, 0, PianoRollEventModel::eventColumn), QStringLiteral("ch 16 · program 95"));
    view.followBox()->click();
    settle(view);
}

TEST_F(PianoRollViewTest, AThreeDayJournalAtFullZoomPaintsOnlyWhatIsInView)
{
    // One event a minute over three days, on lanes 1 to 16 in turn.
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i <= 3 * 24 * 60; ++i) {
            const BusEventRecord r = record(i * 60.0, BusEvent::Kind::cc, 1 + i % 16, 7, 100);
            file.write(QJsonDocument(r.toJson()).toJson(QJsonDocument::Compact) + '\n');
        }
    }
    PianoRollView view(path);
    view.resize(900, 560);
    view.show();
    settle(view);
    view.zoomSlider()->setValue(120 * PianoRollView::zoomSliderScale);
    ASSERT_EQ(view.records().size(), 3u * 24 * 60 + 1);
    EXPECT_EQ(view.timeline()->canvasWidth(), 3 * 86400 * 120 + 104);

    QScrollBar* bar = view.timeline()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    const QImage end = view.timeline()->viewport()->grab().toImage();
    EXPECT_EQ(view.timeline()->lastPaintedEvents(), 1);
    // The last event (3 days in) stands at the right margin's edge.
    const int lastX = view.timeline()->viewport()->width() - 60;
    EXPECT_TRUE(closerTo(end.pixelColor(lastX, 30), Tivane::warn, Tivane::bg));
    test::saveArtifact(view.timeline(), QStringLiteral("pianoroll-three-days-end"));
}

} // namespace
} // namespace olbrix
