/*
 * Checks the mapping between a parameter's value and a control position from 0 to 1000, and the
 * text shown for a value. One table is run forwards through position() and then, for values inside
 * a real range, back through value(), so the two functions are held to undo each other.
 */
#include "ui/plugins/ParameterControlRules.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

using au::ParameterUnit;
namespace Rules = ParameterControlRules;

TEST(ParameterControlRules, PositionsAndValuesMeetAtTheEndsAndInTheMiddle)
{
    struct Case {
        float value;
        float min, max;
        ParameterUnit unit;
        int position;
    };
    const Case cases[] = {
        { -60, -60, 24, ParameterUnit::decibels, 0 }, { 24, -60, 24, ParameterUnit::decibels, 1000 },
        { -18, -60, 24, ParameterUnit::decibels, 500 },
        { 99, -60, 24, ParameterUnit::decibels, 1000 }, // clamped
        { 20, 20, 20000, ParameterUnit::hertz, 0 }, { 20000, 20, 20000, ParameterUnit::hertz, 1000 },
        { 632.456f, 20, 20000, ParameterUnit::hertz, 500 }, // geometric middle
        { 50, 0, 100, ParameterUnit::percent, 500 }, { 5, 5, 5, ParameterUnit::generic, 0 }, // empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Rules::position(c.value, c.min, c.max, c.unit), c.position);
        // Clamped values and the empty range cannot come back to what went in, so they skip the
        // return trip. The tolerance is a thousandth of the range, one step of a linear control:
        // 0.084 for -60 to 24.
        if (c.max > c.min && c.value >= c.min && c.value <= c.max) {
            EXPECT_NEAR(Rules::value(c.position, c.min, c.max, c.unit), c.value, (c.max - c.min) * 1e-3);
        }
    }
    EXPECT_FLOAT_EQ(Rules::value(-5, -60, 24, ParameterUnit::decibels), -60);
    EXPECT_FLOAT_EQ(Rules::value(5000, -60, 24, ParameterUnit::decibels), 24);
    // A logarithmic scale needs a minimum above zero, so hertz starting at 0 falls back to linear.
    EXPECT_FALSE(Rules::isLogarithmic(ParameterUnit::hertz, 0, 20));
}

TEST(ParameterControlRules, ValueTextsCarryTheirUnit)
{
    const std::pair<std::pair<float, ParameterUnit>, QString> cases[] = {
        { { -6, ParameterUnit::decibels }, "\u22126.0 dB" },
        { { 440, ParameterUnit::hertz }, "440 Hz" },
        { { 1500, ParameterUnit::hertz }, "1.50 kHz" },
        { { 12.5f, ParameterUnit::milliseconds }, "12.5 ms" },
        { { 30, ParameterUnit::percent }, "30 %" },
        { { 4, ParameterUnit::ratio }, "4.0:1" },
        { { 1, ParameterUnit::boolean }, "On" },
        { { 0, ParameterUnit::boolean }, "Off" },
        { { 0.25f, ParameterUnit::generic }, "0.25" },
    };
    for (const auto& [input, text] : cases)
        EXPECT_EQ(Rules::valueText(input.first, input.second), text);
}

} // namespace
} // namespace olbrix
