/*
 * Checks the piano roll's rules as plain functions and values, without a widget: clamping, layout,
 * joining of marks, wording and indexing. A record is clamped first, its time then becomes seconds
 * from the first record, and seconds times zoom give an x position, while the channel picks the
 * lane. The tests share no state, so their order does not matter.
 */
#include "core/BusEventRecord.h"
#include "ui/tools/PianoRollGeometry.h"
#include "ui/tools/PianoRollIndex.h"
#include "ui/tools/PianoRollMarkRuns.h"
#include "ui/tools/PianoRollRecord.h"
#include "ui/tools/PianoRollText.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

namespace G = PianoRollGeometry;

// Nothing is clamped here, so a test can hand over a channel such as 0 or 17. The bank is the same
// for all events.
BusEvent event(BusEvent::Kind kind, std::int64_t channel, std::uint8_t number, std::uint8_t value)
{
    return BusEvent { { MasterBank::studio, channel }, kind, number, value };
}

// Channels end up in 1 to 16, numbers and values in 0 to 127, times in 0 to kLatestMilliseconds.
// Channel 17, number 200 and latest + 1 thus become 16, 127 and latest.
TEST(PianoRollRecord, EveryValueIsClampedToItsRangeBeforeAnyArithmetic)
{
    const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    const qint64 latest = PianoRollRecord::kLatestMilliseconds;
    const struct {
        std::int64_t channel;
        std::uint8_t number, value;
        qint64 ms;
        std::int64_t channelIn;
        std::uint8_t numberIn, valueIn;
        qint64 msIn;
    } cases[] = {
        { 1, 60, 100, 1500, 1, 60, 100, 1500 },
        { 16, 127, 127, latest, 16, 127, 127, latest },
        { 0, 128, 255, -1, 1, 127, 127, 0 },
        { 17, 200, 0, latest + 1, 16, 127, 0, latest },
        { INT64_MIN, 0, 0, -9000000000000000000, 1, 0, 0, 0 },
        { INT64_MAX, 255, 255, 9000000000000000000, 16, 127, 127, latest },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const BusEventRecord clamped
            = PianoRollRecord::inRange({ at(c.ms), event(BusEvent::Kind::cc, c.channel, c.number, c.value) });
        EXPECT_EQ(clamped.event.address.channel, c.channelIn);
        EXPECT_EQ(clamped.event.number, c.numberIn);
        EXPECT_EQ(clamped.event.value, c.valueIn);
        EXPECT_EQ(clamped.at.toMSecsSinceEpoch(), c.msIn);
    }
    // The widest span in range: its time differences fit.
    const auto seconds = G::secondsFromFirst({ PianoRollRecord::inRange({ at(9000000000000000000), event(BusEvent::Kind::note, 1, 1, 1) }),
        PianoRollRecord::inRange({ at(-9000000000000000000), event(BusEvent::Kind::note, 1, 1, 1) }) });
    EXPECT_EQ(seconds, (std::vector<double> { 0.0, -static_cast<double>(latest) / 1000.0 }));
}

// The spacing is step times zoom. At 16 a 5 s step gives exactly 80 and is taken; at 7.9 a 10 s
// step gives only 79, so the next one, 30 s, is used.
TEST(PianoRollGeometry, TickStepIsTheFirstThatIsAtLeastEightyPointsApart)
{
    const std::pair<double, double> cases[] = {
        { 120, 1 },
        { 80, 1 },
        { 79.9, 5 },
        { 24, 5 },
        { 16, 5 },
        { 10, 10 },
        { 7.9, 30 },
        { 2.67, 30 },
        { 2, 60 },
        { 1.4, 60 },
        { 1.3, 300 },
        { 0.2, 600 },
    };
    for (const auto& [zoom, step] : cases) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(G::tickStep(zoom), step);
    }
}

TEST(PianoRollGeometry, WidthFollowsTheSpanAndNeverDrawsNarrowerThan640)
{
    // Width is seconds times zoom plus 104: 44 before the first event and 60 after the last. A
    // span of zero still gets 24 + 104 = 128, one second's worth at this zoom.
    EXPECT_EQ(G::contentWidth(0, 24), 128);
    EXPECT_EQ(G::drawnWidth(0, 24), 640);
    EXPECT_EQ(G::contentWidth(100, 24), 2504);
    EXPECT_EQ(G::drawnWidth(100, 24), 2504);
    EXPECT_EQ(G::eventX(100, 24), 2444);
    EXPECT_EQ(G::eventX(0, 24), 44);
}

TEST(PianoRollGeometry, TicksAreOnlyThoseInView)
{
    // 2504 wide at 24 px/s: every 5 s up to 100 s.
    const std::vector<double> all = G::visibleTicks(2504, 24, 0, 2504);
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 100);
    // 40 s lies at 44 + 960 = 1004 and 45 s at 1124; 35 s (884) and 50 s (1244) fall outside the
    // window.
    EXPECT_EQ(G::visibleTicks(2504, 24, 1000, 1200), (std::vector<double> { 40, 45 }));
    // Three days at 120 px/s, a window near the end: exact whole seconds, a handful of them.
    const double width = G::drawnWidth(3 * 86400, 120);
    // Ticks stand 120 apart in a window 900 wide, so at most 8 fit.
    const std::vector<double> late = G::visibleTicks(width, 120, width - 900, width);
    ASSERT_FALSE(late.empty());
    EXPECT_LE(late.size(), 8u);
    EXPECT_EQ(late.back(), 3 * 86400);
}

// Lane centres are 16 apart, so channel 16 lies at 30 + 15 * 16 = 270. Notes and programs are 6 by
// 6 squares around the centre. A controller bar stands on centre + 7 and is 2 high at value 0 and
// 14 at 127.
TEST(PianoRollGeometry, MarksSitOnTheirLanes)
{
    struct Case {
        BusEvent e;
        QRectF rect;
    };
    const Case cases[] = {
        { event(BusEvent::Kind::note, 1, 60, 100), QRectF(41, 27, 6, 6) },
        { event(BusEvent::Kind::cc, 16, 7, 127), QRectF(43.25, 263, 1.5, 14) },
        { event(BusEvent::Kind::cc, 16, 7, 0), QRectF(43.25, 275, 1.5, 2) },
        { event(BusEvent::Kind::program, 2, 5, 0), QRectF(41, 43, 6, 6) },
    };
    for (const Case& c : cases) {
        const G::Mark m = G::mark(c.e, 44);
        EXPECT_EQ(m.kind, c.e.kind);
        EXPECT_EQ(m.rect, c.rect);
    }
    EXPECT_EQ(G::laneCentre(1), 30);
    EXPECT_EQ(G::laneCentre(16), 270);
}

// The column is the whole part of the mark's x, not of its left edge: 100.1, 100.4 and 100.8 join
// although their left edges run from 99.35 to 100.05. Their bounds end at 100.8 + 0.75 = 101.55,
// hence the width of 2.2. Bars share a bottom, so the tallest sets the height.
TEST(PianoRollMarkRuns, MarksOfOneLaneAndKindInOneColumnDrawAsTheirBounds)
{
    const auto cc = [](std::int64_t channel, std::uint8_t value, double x) {
        return std::pair { channel, G::mark(event(BusEvent::Kind::cc, channel, 7, value), x) };
    };
    const auto note = [](std::int64_t channel, double x) {
        return std::pair { channel, G::mark(event(BusEvent::Kind::note, channel, 60, 100), x) };
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, G::Mark>> added;
        std::vector<QRectF> drawn;
    };
    // In the last case lane 1 is drawn before lane 2 although its second bar was added later: a
    // run keeps the place of its first mark.
    const Case cases[] = {
        { "a flood under one column: the tallest bar, as wide as the run",
            { cc(1, 0, 100.1), cc(1, 127, 100.4), cc(1, 63, 100.8) }, { QRectF(99.35, 23, 2.2, 14) } },
        { "the next column starts a new mark", { cc(1, 127, 100.9), cc(1, 127, 101.1) },
            { QRectF(100.15, 23, 1.5, 14), QRectF(100.35, 23, 1.5, 14) } },
        { "another kind in the lane ends the run, keeping the order",
            { cc(1, 127, 100.1), note(1, 100.2), cc(1, 127, 100.3) },
            { QRectF(99.35, 23, 1.5, 14), QRectF(97.2, 27, 6, 6), QRectF(99.55, 23, 1.5, 14) } },
        { "other lanes do not end it", { cc(1, 127, 100.1), cc(2, 127, 100.2), cc(1, 127, 100.3) },
            { QRectF(99.35, 23, 1.7, 14), QRectF(99.45, 39, 1.5, 14) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PianoRollMarkRuns runs;
        for (const auto& [channel, mark] : c.added)
            runs.add(static_cast<int>(channel), mark);
        std::vector<QRectF> drawn;
        for (const G::Mark& m : runs.finish())
            drawn.push_back(m.rect);
        ASSERT_EQ(drawn.size(), c.drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // The edges are sums of fractions such as 100.1 - 0.75, so they are compared with a
            // tolerance.
            EXPECT_NEAR(drawn[i].left(), c.drawn[i].left(), 1e-9);
            EXPECT_NEAR(drawn[i].top(), c.drawn[i].top(), 1e-9);
            EXPECT_NEAR(drawn[i].width(), c.drawn[i].width(), 1e-9);
            EXPECT_NEAR(drawn[i].height(), c.drawn[i].height(), 1e-9);
        }
        // The first finish() hands over the runs and leaves none behind for a second call.
        EXPECT_TRUE(runs.finish().empty());
    }
}

// The channel matters as much as the number: note 60 and controller 81 act on channel 1 and are
// unbound on channel 2, while controller 7 on channel 3 names strip 3. Bypass is on at 64 and off
// at 63, and a velocity of 1 is enough for note 62.
TEST(PianoRollText, StudioActionOfEachEvent)
{
    struct Case {
        BusEvent e;
        const char* text;
    };
    const Case cases[] = {
        { event(BusEvent::Kind::cc, 3, 7, 127), "strip 3 gain → 2.00" },
        { event(BusEvent::Kind::cc, 1, 81, 64), "Main slot 2 bypass on" },
        { event(BusEvent::Kind::cc, 1, 81, 63), "Main slot 2 bypass off" },
        { event(BusEvent::Kind::program, 1, 0, 0), "recall preset 0" },
        { event(BusEvent::Kind::note, 1, 60, 100), "engage / disengage" },
        { event(BusEvent::Kind::note, 1, 62, 1), "record / stop" },
        { event(BusEvent::Kind::note, 1, 61, 100), "unbound" },
        { event(BusEvent::Kind::note, 2, 60, 100), "unbound" },
        { event(BusEvent::Kind::cc, 2, 81, 127), "unbound" },
        { event(BusEvent::Kind::program, 5, 3, 0), "unbound" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PianoRollText::binding(c.e), QString::fromUtf8(c.text));
    }
}

TEST(PianoRollText, StampTruncatesToMilliseconds)
{
    // Built without a time zone, so this is local time, and the expected texts hold whatever zone
    // the machine is in.
    const QDateTime second(QDate(2026, 3, 4), QTime(12, 4, 5));
    EXPECT_EQ(PianoRollText::stamp(second), QStringLiteral("12:04:05.000"));
    EXPECT_EQ(PianoRollText::stamp(second.addMSecs(500)), QStringLiteral("12:04:05.500"));
    EXPECT_EQ(PianoRollText::stamp(second.addMSecs(999)), QStringLiteral("12:04:05.999"));
    EXPECT_EQ(PianoRollText::stamp(second.addMSecs(7)), QStringLiteral("12:04:05.007"));
    // Journal times are UTC; the stamp is the local clock's.
    EXPECT_EQ(PianoRollText::stamp(second.toUTC()), QStringLiteral("12:04:05.000"));
}

TEST(PianoRollText, JournalTimeIsCutNotRoundedToTheMillisecond)
{
    const QDateTime second(QDate(2026, 3, 4), QTime(12, 4, 5));
    struct Case {
        double fraction;
        const char* text;
    };
    const Case cases[] = {
        { 0.9996, "12:04:05.999" },
        { 0.9999, "12:04:05.999" },
        { 0.123, "12:04:05.123" },
        { 0.0004, "12:04:05.000" },
        { 0.5, "12:04:05.500" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonObject line {
            { QStringLiteral("at"), double(second.toSecsSinceEpoch()) + c.fraction },
            { QStringLiteral("event"), event(BusEvent::Kind::note, 1, 60, 100).toJson() },
        };
        EXPECT_EQ(PianoRollText::stamp(BusEventRecord::fromJson(line).at), QString::fromUtf8(c.text));
    }
}

TEST(PianoRollText, CountAndSkippedLines)
{
    EXPECT_EQ(PianoRollText::count(0), QStringLiteral("0 events · Studio bank · read-only"));
    EXPECT_EQ(PianoRollText::count(1), QStringLiteral("1 event · Studio bank · read-only"));
    EXPECT_EQ(PianoRollText::count(2), QStringLiteral("2 events · Studio bank · read-only"));
    EXPECT_EQ(PianoRollText::skipped(0), QString());
    EXPECT_EQ(PianoRollText::skipped(1), QStringLiteral("1 unreadable journal line skipped"));
    EXPECT_EQ(PianoRollText::skipped(3), QStringLiteral("3 unreadable journal lines skipped"));
    // The 600 ms show that the text stops at whole seconds.
    const QDateTime first = QDateTime(QDate(2026, 5, 6), QTime(9, 4, 5, 600), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(PianoRollText::reach(first, false), QString());
    EXPECT_EQ(PianoRollText::reach(first, true),
        QStringLiteral("Journal reaches back to ") + first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Extending an index with appended records gives what building it whole gives, whatever order
// the new times come in.
TEST(PianoRollIndex, ExtendingEqualsBuildingWhole)
{
    const auto at = [](double s) {
        return BusEventRecord { QDateTime::fromMSecsSinceEpoch(
                                    qint64(1'000'000'000'000 + s * 1000), QTimeZone::utc()),
            BusEvent { { MasterBank::studio, 1 }, BusEvent::Kind::note, 60, 100 } };
    };
    // In { 0, 2, 2 } with { 2, 1, 7 } a new record has the same time as two old ones, so both ways
    // of building must order ties alike for byTime to match.
    const struct {
        std::vector<double> before;
        std::vector<double> after;
    } cases[] = {
        { {}, { 0, 1, 2 } }, { { 0, 1 }, {} }, { { 0, 1 }, { 2, 3 } },
        { { 0, 5 }, { 3, 3, 1 } }, // out of order, equal times
        { { 0, 2, 2 }, { 2, 1, 7 } }, { { 4 }, { -1 } }, // before the first record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before) + " + " + testing::PrintToString(c.after));
        std::vector<BusEventRecord> before, after, all;
        for (const double s : c.before)
            before.push_back(at(s));
        for (const double s : c.after)
            after.push_back(at(s));
        all = before;
        all.insert(all.end(), after.begin(), after.end());
        // extended() gets a finished index and only the new records, of() the two lists joined in
        // the same order.
        const auto extended = PianoRollIndex::extended(*PianoRollIndex::of(before), after);
        const auto whole = PianoRollIndex::of(all);
        EXPECT_EQ(extended->records, whole->records);
        EXPECT_EQ(extended->seconds, whole->seconds);
        EXPECT_EQ(extended->byTime, whole->byTime);
        EXPECT_EQ(extended->span, whole->span);
    }
}

} // namespace
} // namespace olbrix
