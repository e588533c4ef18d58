/*
 * Checks how a bus event is translated into a studio verb, or into nothing when no rule applies. A
 * table covers each rule with its neighbouring values, and a second test follows the gain curve
 * over the whole controller range.
 */
#include "core/StudioBinding.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {

BusEvent event(
    MasterBank bank, std::int64_t channel, BusEvent::Kind kind, std::uint8_t number, std::uint8_t value)
{
    return BusEvent { { bank, channel }, kind, number, value };
}

} // namespace

TEST(StudioBinding, RulesInOrder)
{
    using K = BusEvent::Kind;
    const MasterBank S = MasterBank::studio;
    // Only the studio bank is bound. Controller 7 sets gain on the event's own channel as 2 *
    // value / 127, so 64 gives 128/127. The other rules need channel 1: controllers 80 to 87
    // address slots 0 to 7 and bypass from value 64 up, programs recall the preset of their
    // number, and notes 60 and 62 toggle.
    const std::pair<BusEvent, std::optional<StudioVerb>> cases[] = {
        { event(S, 5, K::cc, 7, 127), StudioVerb::setGain(5, 2.0f) },
        { event(S, 1, K::cc, 7, 0), StudioVerb::setGain(1, 0.0f) },
        { event(S, 16, K::cc, 7, 64), StudioVerb::setGain(16, 128.0f / 127.0f) },
        { event(MasterBank::content, 5, K::cc, 7, 127), std::nullopt },
        { event(MasterBank::clock, 1, K::note, 60, 1), std::nullopt },
        { event(S, 1, K::cc, 80, 64), StudioVerb::bypassSlot(0, true) },
        { event(S, 1, K::cc, 87, 63), StudioVerb::bypassSlot(7, false) },
        { event(S, 1, K::cc, 88, 127), std::nullopt },
        { event(S, 1, K::cc, 79, 127), std::nullopt },
        { event(S, 2, K::cc, 80, 127), std::nullopt },
        { event(S, 1, K::cc, 60, 127), std::nullopt },
        { event(S, 1, K::program, 0, 0), StudioVerb::recallPreset(0) },
        { event(S, 1, K::program, 127, 0), StudioVerb::recallPreset(127) },
        { event(S, 2, K::program, 0, 0), std::nullopt },
        { event(S, 1, K::note, 60, 100), StudioVerb::toggleEngage() },
        { event(S, 1, K::note, 62, 1), StudioVerb::toggleRecord() },
        { event(S, 1, K::note, 61, 100), std::nullopt },
        { event(S, 16, K::note, 60, 100), std::nullopt },
        { event(S, 1, K::program, 60, 0), StudioVerb::recallPreset(60) },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(StudioBinding::verb(input), expected)
            << static_cast<int>(input.kind) << " " << int(input.number) << " ch" << input.address.channel;
}

TEST(StudioBinding, GainNeverReachesUnity)
{
    // Both dereferences rely on controller 7 in the studio bank yielding a gain verb.
    const auto gain = [](std::uint8_t value) {
        const auto verb
            = StudioBinding::verb(BusEvent { { MasterBank::studio, 1 }, BusEvent::Kind::cc, 7, value });
        return verb->as<StudioVerb::SetGain>()->gain;
    };
    // No step lands on 1.0: 63 gives 126/127 and 64 gives 128/127.
    EXPECT_GT(gain(64), 1.0f);
    EXPECT_LT(gain(63), 1.0f);
    // Each step must be strictly louder than the one before.
    for (int v = 1; v <= 127; ++v)
        EXPECT_GT(gain(static_cast<std::uint8_t>(v)), gain(static_cast<std::uint8_t>(v - 1)));
}
