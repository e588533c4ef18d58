/*
 * Checks three list rules as plain function calls, with no widget involved: turning a latency in
 * seconds into text and a pass-mark flag, switching outputs in an ordered selection, and turning a
 * drag of insert rows into a slot move. The output test assigns each result before the next call,
 * because later steps depend on the order built up so far.
 */
#include "core/OutputSelection.h"
#include "support/ScopedLocale.h"
#include "ui/list/InsertDrop.h"
#include "ui/list/LatencyReadout.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

TEST(ListRules, LatencyTextAndColourFollowTheUnroundedValue)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        double seconds;
        const char* text;
        bool over;
    } shown[] = {
        { 0.0123, "Latency 12.3 ms", false },
        { 0.01496, "Latency 15.0 ms", false },
        { 0.015, "Latency 15.0 ms", true },
        { 1.25, "Latency 1,250.0 ms", true },
    };
    for (const auto& c : shown) {
        const auto readout = latencyReadout(c.seconds, english);
        ASSERT_TRUE(readout) << c.seconds;
        EXPECT_EQ(readout->text, QString::fromUtf8(c.text));
        EXPECT_EQ(readout->isOverPassMark, c.over) << c.seconds;
    }
    // Zero, negative and NaN latencies give no readout at all, rather than a text such as "0.0
    // ms".
    for (double hidden : { 0.0, -0.002, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_FALSE(latencyReadout(hidden, english)) << hidden;

    EXPECT_EQ(latencyReadout(0.0123, QLocale(QLocale::German, QLocale::Germany))->text,
        QStringLiteral("Latency 12,3 ms"));
}

TEST(ListRules, OutputsKeepTheOrderTheyWereSwitchedOn)
{
    QStringList outputs;
    outputs = toggledOutputs(outputs, QStringLiteral("A"), true);
    outputs = toggledOutputs(outputs, QStringLiteral("B"), true);
    outputs = toggledOutputs(outputs, QStringLiteral("C"), true);
    EXPECT_EQ(outputs, (QStringList { "A", "B", "C" }));
    outputs = toggledOutputs(outputs, QStringLiteral("B"), false);
    EXPECT_EQ(outputs, (QStringList { "A", "C" }));
    outputs = toggledOutputs(outputs, QStringLiteral("B"), true);
    EXPECT_EQ(outputs, (QStringList { "A", "C", "B" }));
    // On again changes nothing; off removes every copy.
    EXPECT_EQ(toggledOutputs(outputs, QStringLiteral("A"), true), (QStringList { "A", "C", "B" }));
    EXPECT_EQ(toggledOutputs({ "A", "B", "A" }, QStringLiteral("A"), false), (QStringList { "B" }));
}

TEST(ListRules, DropOfInsertRowsMovesTheFirstDraggedSlot)
{
    EXPECT_FALSE(slotMoveForDrop({}, 2));
    EXPECT_EQ(slotMoveForDrop({ 0 }, 3), (SlotMove { 0, 3 }));
    // The lowest dragged slot moves, whatever order the rows were selected in: { 2, 1 } yields
    // slot 1.
    EXPECT_EQ(slotMoveForDrop({ 2, 1 }, 0), (SlotMove { 1, 0 }));
    EXPECT_EQ(slotMoveForDrop({ 1 }, 1), (SlotMove { 1, 1 }));

    // The offset counts the row centres above the drop point: 45 lies below 10 and 30 but above
    // 50, giving 2.
    const std::vector<int> centres { 10, 30, 50 };
    EXPECT_EQ(dropOffsetAt(0, centres), 0);
    EXPECT_EQ(dropOffsetAt(20, centres), 1);
    EXPECT_EQ(dropOffsetAt(45, centres), 2);
    EXPECT_EQ(dropOffsetAt(70, centres), 3);
    EXPECT_EQ(dropOffsetAt(70, {}), 0);
}

} // namespace
} // namespace olbrix
