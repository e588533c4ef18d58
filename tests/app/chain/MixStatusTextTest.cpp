/*
 * Pins the exact wording of the mix's status texts: the engaged summary, failure lists, delay pad,
 * outputs, clock and drift. Each test passes plain values to a text function and compares the
 * whole string, so no controller or audio takes part and a change of wording has to be made here
 * too. The tables pick the values at which the words change.
 */
#include "app/chain/MixStatusText.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(MixStatusText, EngagedCountsWordsAndFailures)
{
    // Only a count of 1 takes the singular, so 0 reads "0 sources". Failures follow a warning sign
    // and are joined by semicolons, and without failures the sign is left out.
    const struct {
        qsizetype sources, destinations;
        QStringList failures;
        QString text;
    } cases[] = {
        { 1, 1, {}, "Mixing 1 source → 1 destination" },
        { 2, 1, {}, "Mixing 2 sources → 1 destination" },
        { 1, 3, {}, "Mixing 1 source → 3 destinations" },
        { 0, 0, {}, "Mixing 0 sources → 0 destinations" },
        { 2, 1, { "Gone: it went" }, "Mixing 2 sources → 1 destination \u26A0\uFE0F Gone: it went" },
        { 1, 2, { "A: x", "B: y" }, "Mixing 1 source → 2 destinations \u26A0\uFE0F A: x; B: y" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixStatusText::engaged(c.sources, c.destinations, c.failures), c.text);
}

TEST(MixStatusText, FailureLists)
{
    // Each entry becomes "name: reason", and the lists below differ only in the words put in
    // front.
    const QStringList two { MixStatusText::failure("A", "one"), MixStatusText::failure("B", "two") };
    EXPECT_EQ(MixStatusText::nothingOpened(two), "Nothing could be opened — A: one; B: two");
    EXPECT_EQ(MixStatusText::noDestinationStarted(two), "No destination could start — A: one; B: two");
    EXPECT_EQ(MixStatusText::noOutput(), "No destination has an output. Pick an output for Main.");
}

TEST(MixStatusText, DelayPadHasNoDecimals)
{
    // The value 12.6 shows that the text rounds, since cutting off would give 12.
    const struct {
        double ms;
        QString text;
    } cases[] = {
        { 0, "Delay pad 0 ms stored for output (use Send+Delay plug-in for live path)" },
        { 12.6, "Delay pad 13 ms stored for output (use Send+Delay plug-in for live path)" },
        { 500, "Delay pad 500 ms stored for output (use Send+Delay plug-in for live path)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixStatusText::delayPad(c.ms), c.text);
}

TEST(MixStatusText, OutputSummarySaysDriftCompensatedOnlyWhenItIs)
{
    // The first output is not part of the list after it, so the pair counts 2 outputs and the trio
    // 3.
    const auto pair = OutputRoute::aggregate("speakers", { "usb" });
    const auto trio = OutputRoute::aggregate("speakers", { "usb", "phones" });
    const struct {
        OutputRoute route;
        // Any number above 0 replaces "drift-compensated" with that count. A direct route has no
        // aggregate, so there the number makes no difference.
        qsizetype driftOff;
        QString text;
    } cases[] = {
        { OutputRoute::direct("usb"), 0, "1 output — playing direct, no aggregate." },
        { OutputRoute::direct("usb"), 1, "1 output — playing direct, no aggregate." },
        { pair, 0, "2 outputs — OLBRIX built the aggregate, drift-compensated." },
        { pair, 1, "2 outputs — OLBRIX built the aggregate, drift off for 1." },
        { trio, 0, "3 outputs — OLBRIX built the aggregate, drift-compensated." },
        { trio, 2, "3 outputs — OLBRIX built the aggregate, drift off for 2." },
        { OutputRoute::silent(), 0, "No output — goes nowhere yet." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixStatusText::outputSummary(c.route, c.driftOff), c.text);
}

TEST(MixStatusText, ClockAndDrift)
{
    EXPECT_EQ(MixStatusText::clockMaster(QString("usb")), "Clock master → usb");
    // Without a chosen clock the text names the default policy instead of a device.
    EXPECT_EQ(MixStatusText::clockMaster(std::nullopt), "Clock master → default policy");
    EXPECT_EQ(MixStatusText::drift(true, "usb"), "Drift on for usb");
    EXPECT_EQ(MixStatusText::drift(false, "usb"), "Drift off for usb");
}

} // namespace
} // namespace olbrix
