/*
 * Checks three pieces of logic over effect descriptors: the badge and id text a descriptor gives,
 * the list of makers found in a set, and the filter that narrows and orders a set by query and
 * maker. The inputs are small in-memory lists built by unit(), and filter results pass through
 * names(), so one comparison of strings covers which entries came back and in what order.
 */
#include "core/AudioUnitFilter.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {

AudioUnitDescriptor unit(const char* name, const char* maker, const char* id = "00000000:00000000:00000000")
{
    return AudioUnitDescriptor { QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(maker),
        QStringLiteral("Effect"), false, true, false, QStringLiteral("1.0") };
}

// Joins each name to the first character of its id, as in "EQ/3". Entries that share a name stay
// distinct, so a wrong order among them shows.
std::vector<std::string> names(const std::vector<AudioUnitDescriptor>& list)
{
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d.name.toStdString() + "/" + d.id.toStdString().substr(0, 1));
    return out;
}

} // namespace

TEST(AudioUnitDescriptor, BadgeAndComponentID)
{
    auto d = unit("Gain", "Olbrix");
    EXPECT_EQ(d.formatBadge(), QStringLiteral("Built-in"));
    d.isV3 = true;
    EXPECT_EQ(d.formatBadge(), QStringLiteral("Built-in")) << "the badge names the format, not the version";
    d.componentFormat = EffectFormat::lv2;
    EXPECT_EQ(d.formatBadge(), QStringLiteral("LV2"));
    EXPECT_EQ(AudioUnitDescriptor::componentID(0x61756678, 0x1F, 0xFFFFFFFF),
        QStringLiteral("61756678:0000001f:ffffffff"));
    EXPECT_NE(d, unit("Gain", "Olbrix"));
}

TEST(AudioUnitFilter, Manufacturers)
{
    EXPECT_TRUE(AudioUnitFilter::manufacturers({}).isEmpty());
    EXPECT_EQ(AudioUnitFilter::manufacturers(
                  { unit("a", "Beta"), unit("b", "alpha"), unit("c", "Beta"), unit("d", "") }),
        (QStringList { QStringLiteral("alpha"), QStringLiteral("Beta") }));
    // A maker of one space is kept, though the empty one above is dropped, and "Zed" and "zed"
    // stay two entries, which gives 3.
    const auto kept = AudioUnitFilter::manufacturers({ unit("a", " "), unit("b", "Zed"), unit("c", "zed") });
    EXPECT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.front(), QStringLiteral(" "));
}

TEST(AudioUnitFilter, Apply)
{
    const std::vector<AudioUnitDescriptor> all = {
        unit("Room Reverb", "Alpha", "1"),
        unit("Gate", "VerbWorks", "2"),
        unit("EQ", "Alpha", "3"),
        unit("Delay", "alpha", "4"),
        unit("eq", "Beta", "5"),
        unit("EQ", "Beta", "6"),
    };
    struct Case {
        const char* query;
        std::optional<QString> maker;
        std::vector<std::string> expected;
    };
    // Order ignores case and equal names keep their input order: EQ/3, eq/5, EQ/6. "verb" finds
    // Gate through its maker, VerbWorks. Spaces and tabs around a query are trimmed but a newline
    // is not, so "verb\n" matches nothing. The maker must match exactly: "Alpha" leaves out Delay,
    // whose maker is "alpha".
    const Case cases[] = {
        { "", std::nullopt, { "Delay/4", "EQ/3", "eq/5", "EQ/6", "Gate/2", "Room Reverb/1" } },
        { "   ", std::nullopt, { "Delay/4", "EQ/3", "eq/5", "EQ/6", "Gate/2", "Room Reverb/1" } },
        { "verb", std::nullopt, { "Gate/2", "Room Reverb/1" } },
        { "\tverb ", std::nullopt, { "Gate/2", "Room Reverb/1" } },
        { "verb\n", std::nullopt, {} },
        { "", QStringLiteral("Alpha"), { "EQ/3", "Room Reverb/1" } },
        { "alpha", QStringLiteral("alpha"), { "Delay/4" } },
        { "eq", QStringLiteral("Beta"), { "eq/5", "EQ/6" } },
        { "00000", std::nullopt, {} },
        { "Effect", std::nullopt, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(AudioUnitFilter::apply(all, QString::fromUtf8(c.query), c.maker)), c.expected)
            << c.query;
    EXPECT_TRUE(AudioUnitFilter::apply({}, QStringLiteral("x"), std::nullopt).empty());
}
