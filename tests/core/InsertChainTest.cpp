/*
 * Checks how an insert chain reorders, bypasses and removes its slots. Each test starts from a new
 * chain A, B, C, and order() joins the slot names so that an arrangement compares as text such as
 * "BAC". Slots are addressed by id, not by name.
 */
#include "core/InsertChain.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {

InsertSlot slot(const char* name)
{
    return InsertSlot { QUuid::createUuid(), QStringLiteral("61756678:67616e69:6f6c6278"),
        QString::fromUtf8(name), QStringLiteral("Olbrix"), false };
}

std::string order(const InsertChain& chain)
{
    std::string out;
    for (const auto& s : chain.slotList())
        out += s.name.toStdString();
    return out;
}

class InsertChainTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the slots must stay above the chain built
    // from them.
    InsertSlot a = slot("A"), b = slot("B"), c = slot("C");
    InsertChain chain { { a, b, c } };
};

} // namespace

TEST_F(InsertChainTest, MoveFollowsListConvention)
{
    // The target counts the gaps of the list before the slot is taken out: moving 0 to 2 puts A in
    // front of C, giving BAC, and 3 is the end. Moving 1 to 2 therefore changes nothing, and an
    // index out of range leaves the chain as it was.
    const std::tuple<int, int, const char*> cases[] = {
        { 0, 2, "BAC" },
        { 0, 3, "BCA" },
        { 2, 0, "CAB" },
        { 1, 2, "ABC" },
        { 1, 1, "ABC" },
        { 3, 0, "ABC" },
        { 0, 4, "ABC" },
        { -1, 0, "ABC" },
        { 0, -1, "ABC" },
        { 2, 1, "ACB" },
    };
    for (const auto& [from, to, expected] : cases) {
        auto copy = chain;
        copy.move(from, to);
        EXPECT_EQ(order(copy), expected) << from << "->" << to;
    }
    EXPECT_EQ(order(chain), "ABC");
}

TEST_F(InsertChainTest, BypassKeepsTopology)
{
    chain.setBypass(b.id, true);
    EXPECT_EQ(chain.activeSlots(), (std::vector<InsertSlot> { a, c }));
    EXPECT_EQ(chain.topology(), (std::vector<QUuid> { a.id, b.id, c.id }));
    chain.setBypass(QUuid::createUuid(), true);
    EXPECT_EQ(chain.activeSlots().size(), 2u);
}

TEST_F(InsertChainTest, RepeatedIds)
{
    // With two slots sharing an id, bypass changes just the first, while remove takes both.
    auto twin = slot("D");
    twin.id = b.id;
    chain.append(twin);
    EXPECT_EQ(order(chain), "ABCD");
    chain.setBypass(b.id, true);
    EXPECT_TRUE(chain.slotList()[1].isBypassed);
    EXPECT_FALSE(chain.slotList()[3].isBypassed);
    chain.remove(b.id);
    EXPECT_EQ(order(chain), "AC");
    chain.remove(QUuid::createUuid());
    EXPECT_EQ(order(chain), "AC");
}

TEST_F(InsertChainTest, EmptyChainAndEquality)
{
    InsertChain empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.topology().empty());
    EXPECT_TRUE(empty.activeSlots().empty());
    empty.move(0, 0);
    empty.move(0, 1);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(chain.isEmpty());

    // Same names but new ids, so the chains are unequal.
    InsertChain sameEffects { { slot("A"), slot("B"), slot("C") } };
    EXPECT_EQ(order(sameEffects), order(chain));
    EXPECT_NE(sameEffects, chain);
    EXPECT_EQ(InsertChain({ a, b, c }), chain);
}
