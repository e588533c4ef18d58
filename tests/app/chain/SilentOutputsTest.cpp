/*
 * Checks how repeated readings of a named output's counter turn into silence and back. The first
 * reading is a baseline; kQuietRefreshes unchanged readings after it make update return fellSilent
 * once, and a different reading after that returns playsAgain. The count of silences outlives both
 * playsAgain and forget, and goes back to zero on reset.
 */
#include "app/chain/SilentOutputs.h"

#include <gtest/gtest.h>
#include <vector>

namespace olbrix::test {
namespace {

using Change = SilentOutputs::Change;

struct Case {
    const char* name;
    std::vector<std::uint64_t> heard; // one reading per meter refresh
    Change last;
    quint64 count;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class SilentOutputRule : public ::testing::TestWithParam<Case> { };

std::vector<std::uint64_t> standing(std::uint64_t value, int refreshes)
{
    return std::vector<std::uint64_t>(std::size_t(refreshes), value);
}

std::vector<std::uint64_t> joined(std::vector<std::uint64_t> a, const std::vector<std::uint64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(SilentOutputRule, SaysWhatTheReadingsShow)
{
    SilentOutputs outputs;
    Change change = Change::none;
    for (const std::uint64_t heard : GetParam().heard)
        change = outputs.update(QStringLiteral("main"), heard);
    EXPECT_EQ(change, GetParam().last);
    EXPECT_EQ(outputs.count(), GetParam().count);
    // Silence is derived from the other two expectations: a last change of none with a count of 1
    // means still silent. A case that keeps playing after playsAgain would also end on none, so it
    // does not fit this formula.
    EXPECT_EQ(outputs.isSilent(QStringLiteral("main")),
        GetParam().count > 0 && GetParam().last != Change::playsAgain);
}

constexpr int kQuiet = SilentOutputs::kQuietRefreshes;

// In TwoSilences the 6 that ends the first silence is also the new baseline, so kQuiet more
// readings of 6 are enough for the second, one fewer than at the start.
INSTANTIATE_TEST_SUITE_P(Readings, SilentOutputRule,
    ::testing::Values(Case { "Playing", { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }, Change::none, 0 },
        Case { "OneRefreshShort", standing(5, kQuiet), Change::none, 0 },
        Case { "StandingStill", standing(5, kQuiet + 1), Change::fellSilent, 1 },
        Case { "StillSilentIsToldOnce", standing(5, kQuiet + 5), Change::none, 1 },
        Case { "PlaysAgain", joined(standing(5, kQuiet + 1), { 6 }), Change::playsAgain, 1 },
        // A restarted engine counts from 0: a lower reading is a cycle heard, not a silence.
        Case { "RestartedEngine", joined(standing(500, kQuiet), { 3 }), Change::none, 0 },
        Case { "TwoSilences", joined(joined(standing(5, kQuiet + 1), { 6 }), standing(6, kQuiet)),
            Change::fellSilent, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SilentOutputs, AStoppedDestinationAndANewEngageForgetWhatWasSilent)
{
    SilentOutputs outputs;
    // The loop runs kQuiet + 1 times: one baseline and kQuiet repeats.
    for (int i = 0; i <= kQuiet; ++i)
        outputs.update(QStringLiteral("send.1"), 7);
    ASSERT_TRUE(outputs.isSilent(QStringLiteral("send.1")));
    EXPECT_TRUE(outputs.forget(QStringLiteral("send.1")));
    EXPECT_FALSE(outputs.isSilent(QStringLiteral("send.1")));
    EXPECT_FALSE(outputs.forget(QStringLiteral("send.1")));
    EXPECT_EQ(outputs.count(), 1u) << "what fell silent stays counted until the next engage";
    outputs.reset();
    EXPECT_EQ(outputs.count(), 0u);
}

} // namespace
} // namespace olbrix::test
