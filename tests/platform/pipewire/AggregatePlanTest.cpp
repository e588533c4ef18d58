/*
 * Feeds small hand-made aggregates to planAggregate and compares the plan that comes back: its
 * role, its legs in order, and what the legs ask for. A Shape says how many taps and sub-devices
 * to make, aggregateOf turns it into an AggregateObject, and the table test checks role and
 * grouping per leg. The tests after the table look at values the table leaves out, such as shared
 * buffers, the clock sink and how a tap is read. The expectations depend on the order aggregateOf
 * adds streams in, taps before outputs.
 */
#include "platform/hal/pipewire/AggregatePlan.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hal::pipewire::AggregateObject;
using hal::pipewire::AggregatePlan;
using hal::pipewire::planAggregate;
using hal::pipewire::StreamNaming;
using Role = AggregatePlan::Role;
using LegRole = AggregatePlan::LegRole;

// What a test writes of an aggregate: its taps, its sub-devices (the first the clock device unless
// told), drift, stacking.
struct Shape {
    int taps = 0;
    int subs = 0;
    bool stacked = false;
    // Takes effect from two sub-devices up, as it clears drift on index 1.
    bool secondDriftOff = false;
    // When false, the clock UID is one that no sub-device carries.
    bool clockAmongSubs = true;
};

// Taps go in first and output streams after them, so a case with one tap and one output expects
// the tap's leg before the output's.
AggregateObject aggregateOf(const Shape& shape)
{
    AggregateObject aggregate;
    aggregate.name = "Main";
    aggregate.stacked = shape.stacked;
    aggregate.clockUID = shape.clockAmongSubs ? "sink0" : "elsewhere";
    for (int i = 0; i < shape.taps; ++i) {
        AggregateObject::Stream stream;
        stream.input = true;
        stream.monitor = true;
        stream.node = "tap" + std::to_string(i);
        aggregate.streams.push_back(stream);
    }
    for (int i = 0; i < shape.subs; ++i) {
        AggregateObject::SubDevice sub;
        sub.uid = "sink" + std::to_string(i);
        sub.drift = !(shape.secondDriftOff && i == 1);
        // Nodes count up from 40: sink0 is 40, sink1 is 41. The clockSink check below relies on
        // this.
        sub.node = std::uint32_t(40 + i);
        aggregate.subDevices.push_back(sub);
        // A stacked aggregate gets one output stream however many sub-devices it has; otherwise
        // there is one per sub-device. Two stacked sinks thus give two sub-devices but a single
        // stream.
        if (!shape.stacked || i == 0)
            aggregate.streams.push_back(AggregateObject::Stream {});
    }
    return aggregate;
}

struct PlanCase {
    const char* name;
    Shape shape;
    bool joinable;
    Role role;
    std::vector<LegRole> legs;
    // Runs parallel to legs: entry i says whether leg i's request carries a non-empty group name.
    std::vector<bool> grouped;
};

class AggregatePlanTable : public ::testing::TestWithParam<PlanCase> { };

TEST_P(AggregatePlanTable, OneRolePerLeg)
{
    const PlanCase& c = GetParam();
    const StreamNaming naming { "olbrix", "group", true, 0 };
    const AggregatePlan plan = planAggregate(aggregateOf(c.shape), naming, 256, c.joinable);
    EXPECT_EQ(plan.role, c.role);
    std::vector<LegRole> roles;
    std::vector<bool> grouped;
    for (const auto& leg : plan.legs) {
        roles.push_back(leg.role);
        grouped.push_back(!leg.request.group.empty());
        // Holds for plain inStep alone: a leg that is leadsPlayingInStep must not be triggered,
        // since it leads.
        EXPECT_EQ(leg.triggered(), leg.role == LegRole::inStep);
    }
    // Comparing whole vectors also checks the number of legs, so a missing or surplus leg fails
    // here.
    EXPECT_EQ(roles, c.legs);
    EXPECT_EQ(grouped, c.grouped);
}

// A player has one leg more than its outputs, the pacer at the end: two joinable outputs give
// three legs. Without a join there is no pacer, and one of the outputs leads instead. Taps
// together with an output give Role::own even when joinable is true.
INSTANTIATE_TEST_SUITE_P(Cases, AggregatePlanTable,
    ::testing::Values(PlanCase { "no stream", { 0, 0 }, true, Role::own, {}, {} },
        PlanCase { "one tap reads", { 1, 0 }, true, Role::reader, { LegRole::leadsReading }, { true } },
        PlanCase { "two taps read, the first leads", { 2, 0 }, true, Role::reader,
            { LegRole::leadsReading, LegRole::input }, { true, true } },
        PlanCase { "taps without a join lead alone", { 1, 0 }, false, Role::own, { LegRole::leadsReading },
            { true } },
        PlanCase { "one output plays after the readers", { 0, 1 }, true, Role::player,
            { LegRole::inStep, LegRole::pacer }, { true, true } },
        PlanCase { "one output without a join leads", { 0, 1 }, false, Role::own, { LegRole::leadsPlaying },
            { true } },
        PlanCase { "two outputs play after the readers", { 0, 2 }, true, Role::player,
            { LegRole::inStep, LegRole::inStep, LegRole::pacer }, { true, true, true } },
        PlanCase { "two outputs without a join: the clock leads", { 0, 2 }, false, Role::own,
            { LegRole::leadsPlayingInStep, LegRole::inStep }, { true, true } },
        PlanCase { "an output with drift off keeps its driver", { 0, 2, false, true }, true, Role::player,
            { LegRole::inStep, LegRole::ringed, LegRole::pacer }, { true, false, true } },
        PlanCase { "stacked outputs share a buffer", { 0, 2, true }, true, Role::player,
            { LegRole::inStep, LegRole::inStep, LegRole::pacer }, { true, true, true } },
        PlanCase { "taps and an output: the clock leads, the taps through rings", { 1, 1 }, true, Role::own,
            { LegRole::input, LegRole::leadsPlaying }, { true, true } },
        PlanCase { "no clock among the outputs: the first leads", { 0, 2, false, false, false }, true,
            Role::own, { LegRole::leadsPlayingInStep, LegRole::inStep }, { true, true } }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "one tap reads" becomes
        // "one_tap_reads". Two case names that differ just in punctuation would collide.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(AggregatePlan, AStackedAggregatePlaysOneBufferEverywhere)
{
    const AggregatePlan plan = planAggregate(aggregateOf({ 0, 2, true }), { "olbrix", "group" }, 256, true);
    ASSERT_EQ(plan.outputChannels.size(), 1u);
    ASSERT_EQ(plan.legs.size(), 3u);
    // Both sink legs point at buffer 0, the single entry of outputChannels; the third leg is the
    // pacer.
    EXPECT_EQ(plan.legs[0].buffer, 0u);
    EXPECT_EQ(plan.legs[1].buffer, 0u);
    EXPECT_EQ(plan.clockSink, 40u);
}

TEST(AggregatePlan, ThePacerPlaysIntoTheClockDeviceAsItsStreamDoes)
{
    const StreamNaming naming { "olbrix", "group", false, 512 };
    const AggregatePlan plan = planAggregate(aggregateOf({ 0, 2 }), naming, 1024, true);
    ASSERT_EQ(plan.legs.size(), 3u);
    // Index 2 is the pacer, since the two sub-devices take legs 0 and 1.
    EXPECT_EQ(plan.legs[2].request.target, "sink0");
    EXPECT_FALSE(plan.legs[2].request.removedWithTarget);
    EXPECT_EQ(plan.legs[2].request.latencyFrames, 512u);
    EXPECT_FALSE(plan.legs[2].triggered());
    // Twice the 1024 frames passed to planAggregate.
    EXPECT_EQ(plan.primeFrames, 2048u);
}

// A stereo tap is read from the streams its tap links in; a mono one from its sink's monitor, which
// mixes it down.
TEST(AggregatePlan, AStereoTapIsLinkedByItsTapAMonoOneReadsTheMonitor)
{
    AggregateObject aggregate = aggregateOf({ 2, 0 });
    // aggregateOf leaves channels and positions at their defaults, so the stereo and mono layouts
    // are set by hand.
    aggregate.streams[0].positions = { "FL", "FR" };
    aggregate.streams[1].channels = 1;
    aggregate.streams[1].positions = { "MONO" };
    const AggregatePlan plan = planAggregate(aggregate, { "olbrix", "group" }, 256, true);
    ASSERT_EQ(plan.legs.size(), 2u);
    EXPECT_EQ(plan.legs[0].request.tapReader, "tap0");
    EXPECT_FALSE(plan.legs[0].request.monitor);
    // The two ways of reading exclude each other: a leg has either a tapReader name or the monitor
    // flag.
    EXPECT_EQ(plan.legs[1].request.tapReader, "");
    EXPECT_TRUE(plan.legs[1].request.monitor);
    EXPECT_EQ(plan.legs[1].request.target, "tap1");
}

} // namespace
