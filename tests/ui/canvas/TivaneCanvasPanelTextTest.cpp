/*
 * Checks the helpers that supply the canvas panels with their texts, lists and choices, using
 * literal values and no window or audio world. Each test hands arguments to free functions and
 * compares the string, list, index or fraction that comes back. The destination() builder serves
 * the tests that look for a feeding destination or a clock.
 */
#include "ui/canvas/panels/TivaneCanvasPanelText.h"

#include "app/chain/MixDestination.h"

#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

namespace Text = TivaneCanvasPanelText;

TEST(CanvasPanelText, CountsAndTimes)
{
    EXPECT_EQ(Text::rackTitle(0), "RACK \u2014 0 INSERTS");
    EXPECT_EQ(Text::rackTitle(1), "RACK \u2014 1 INSERT");
    EXPECT_EQ(Text::rackTitle(2), "RACK \u2014 2 INSERTS");
    // The index counts from zero and the label from one, padded to two digits: 0 gives "01" and 11
    // gives "12".
    EXPECT_EQ(Text::slot(0), "01");
    EXPECT_EQ(Text::slot(11), "12");
    // Unlike rackTitle, this label keeps its plural at one.
    EXPECT_EQ(Text::inserts(1), "1 inserts");
    EXPECT_EQ(Text::pad(400), "400 ms");
}

TEST(CanvasPanelText, RouteLabels)
{
    EXPECT_EQ(Text::routeLabel(OutputRoute::silent()), "silent");
    EXPECT_EQ(Text::routeLabel(OutputRoute::direct("a")), "direct");
    // The number covers the added outputs only, so "a" with { "b", "c" } reads 2, not 3.
    EXPECT_EQ(Text::routeLabel(OutputRoute::aggregate("a", { "b", "c" })), "aggregate + 2");
}

TEST(CanvasPanelText, TogglingAppendsOrTakesTheFirstOut)
{
    EXPECT_EQ(Text::toggled({ "a", "b" }, "c"), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(Text::toggled({ "a", "b", "a" }, "a"), (QStringList { "b", "a" }));
    // On A, on B, off A, on A: appended, not sorted.
    EXPECT_EQ(Text::toggled(Text::toggled(Text::toggled({}, "a"), "b"), "a"), QStringList { "b" });
    EXPECT_EQ(Text::toggled({ "b" }, "a"), (QStringList { "b", "a" }));
}

MixDestination destination(QString id, bool isMain, QStringList outputs)
{
    MixDestination d;
    d.id = std::move(id);
    d.isMain = isMain;
    d.outputUIDs = std::move(outputs);
    return d;
}

TEST(CanvasPanelText, MainFeedsFirstElseTheFirstSend)
{
    const std::vector<MixDestination> both { destination("main", true, { "u" }),
        destination("send.1", false, { "x", "u" }), destination("send.2", false, { "u" }) };
    // The result is an optional index into the vector, empty when no destination lists the output.
    EXPECT_EQ(Text::feedingDestination(both, "u"), 0u);
    const std::vector<MixDestination> sends { destination("main", true, { "x" }),
        destination("send.1", false, { "u" }), destination("send.2", false, { "u" }) };
    EXPECT_EQ(Text::feedingDestination(sends, "u"), 1u);
    EXPECT_FALSE(Text::feedingDestination(sends, "nowhere"));
}

TEST(CanvasPanelText, TheClockIsTheChosenMasterElseTheDefaultElseTheFirst)
{
    MixDestination d = destination("main", true, { "usb", "phones", "speakers" });
    // clockGuess asks for the default through a callable, so this wraps a fixed answer in a lambda
    // that holds its own copy.
    const auto defaultIs = [](std::optional<QString> uid) { return [uid] { return uid; }; };
    EXPECT_EQ(Text::clockGuess(d, defaultIs("speakers")), "speakers");
    // A default outside the destination's own outputs does not count, which leaves the first
    // output, usb.
    EXPECT_EQ(Text::clockGuess(d, defaultIs("elsewhere")), "usb");
    EXPECT_EQ(Text::clockGuess(d, defaultIs(std::nullopt)), "usb");
    d.preferredClockUID = "phones";
    EXPECT_EQ(Text::clockGuess(d, defaultIs("speakers")), "phones");
    EXPECT_FALSE(Text::clockGuess(destination("main", true, {}), defaultIs("speakers")));
}

TEST(CanvasPanelText, TheLevelBarFillsToThePeakAndAlarmsAbove95)
{
    // Columns are peak, bar share and alarm. The share is held within 0 to 1, and the alarm starts
    // strictly above 0.95: 0.95 stays quiet, 0.96 alarms, and 1.3 fills the bar to 1.0.
    const std::vector<std::tuple<double, double, bool>> cases {
        { -0.5, 0.0, false },
        { 0.0, 0.0, false },
        { 0.5, 0.5, false },
        { 0.95, 0.95, false },
        { 0.96, 0.96, true },
        { 1.3, 1.0, true },
    };
    for (const auto& [peak, share, alarms] : cases) {
        EXPECT_DOUBLE_EQ(Text::barShare(peak), share) << peak;
        EXPECT_EQ(Text::barAlarms(peak), alarms) << peak;
    }
}

} // namespace
} // namespace olbrix::test
