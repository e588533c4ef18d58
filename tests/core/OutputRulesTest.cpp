/*
 * Tables of inputs and expected results for the rules that choose an output route, find the tap's
 * buffer, compare listener sets and turn planar audio into stereo. The functions are called
 * directly with plain values, so no audio device is needed.
 */
#include "core/AggregateStreamSelection.h"
#include "core/ChannelMapping.h"
#include "core/ListenerReconciliation.h"
#include "core/OutputRouting.h"

#include <gtest/gtest.h>

using namespace olbrix;

namespace {
const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
}

TEST(OutputRouting, RouteOfSelection)
{
    struct Case {
        QStringList selected;
        std::optional<QString> preferred;
        OutputRoute expected;
    };
    // Repeats are dropped first, keeping the earliest. The preferred device then leads if it is
    // among the selected ones, otherwise the first selected does. { C, B, A, B } with A preferred
    // gives A followed by C, B. One remaining device is a direct route, as { A, A } shows, and
    // none is silent.
    const Case cases[] = {
        { { A, B, A }, std::nullopt, OutputRoute::aggregate(A, { B }) },
        { { A, B, C }, B, OutputRoute::aggregate(B, { A, C }) },
        { { A, B }, C, OutputRoute::aggregate(A, { B }) },
        { { A, A }, B, OutputRoute::direct(A) },
        { { B }, B, OutputRoute::direct(B) },
        { {}, A, OutputRoute::silent() },
        { { C, B, A, B }, A, OutputRoute::aggregate(A, { C, B }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputRouting::route(c.selected, c.preferred), c.expected)
            << c.selected.join(',').toStdString();
}

TEST(OutputRouting, DriftCompensationAndDeviceUIDs)
{
    EXPECT_TRUE(OutputRouting::driftCompensated(OutputRoute::direct(A)).isEmpty());
    EXPECT_TRUE(OutputRouting::driftCompensated(OutputRoute::silent()).isEmpty());
    const auto aggregate = OutputRoute::aggregate(B, { A, C });
    // The leading device is left out of the compensated list, while deviceUIDs() puts it first.
    EXPECT_EQ(OutputRouting::driftCompensated(aggregate), (QStringList { A, C }));
    EXPECT_EQ(aggregate.deviceUIDs(), (QStringList { B, A, C }));
    EXPECT_EQ(OutputRoute::direct(A).deviceUIDs(), QStringList { A });
    EXPECT_TRUE(OutputRoute::silent().deviceUIDs().isEmpty());
    // The order of the further devices counts in equality.
    EXPECT_NE(OutputRoute::aggregate(A, { B, C }), OutputRoute::aggregate(A, { C, B }));
}

TEST(AggregateStreamSelection, TapBufferIndex)
{
    struct Case {
        std::vector<int> counts;
        int subDeviceStreams, tapChannels;
        std::optional<int> expected;
    };
    // The search starts after the sub-device streams: in { 2, 4, 2 } with one such stream, index 1
    // has the wrong channel count, so 2 is the answer. With -1 the last match wins, so { 2, 2, 4 }
    // gives 1, whereas 0 takes the first.
    const Case cases[] = {
        { { 2, 2 }, 1, 2, 1 },
        { { 2, 4, 2 }, 1, 2, 2 },
        { { 2 }, 3, 2, 0 },
        { { 4, 4 }, 0, 2, std::nullopt },
        { { 2, 4 }, -1, 2, 0 },
        { { 2, 2, 4 }, -1, 2, 1 },
        { { 2, 2, 2 }, 0, 2, 0 },
        { {}, 0, 2, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AggregateStreamSelection::tapBufferIndex(c.counts, c.subDeviceStreams, c.tapChannels),
            c.expected);
}

TEST(ListenerReconciliation, Between)
{
    // The first list holds what is only in the new set, the second what is only in the old.
    EXPECT_EQ(ListenerReconciliation::between({ 1, 2 }, { 2, 3 }), (ListenerReconciliation { { 3 }, { 1 } }));
    EXPECT_EQ(ListenerReconciliation::between({ 1, 2 }, { 1, 2 }), ListenerReconciliation {});
    EXPECT_EQ(ListenerReconciliation::between({}, { 5, 6 }), (ListenerReconciliation { { 5, 6 }, {} }));
}

TEST(ChannelMapping, ToStereoInterleaved)
{
    using Planar = std::vector<std::vector<float>>;
    // The first channel sets the length. A shorter second channel is filled with zeros, a longer
    // one is cut, and a third is ignored. A single channel goes to both sides.
    const std::pair<Planar, std::vector<float>> cases[] = {
        { { { 1, 2 } }, { 1, 1, 2, 2 } },
        { { { 1, 2, 3 }, { 4 } }, { 1, 4, 2, 0, 3, 0 } },
        { { { 1 }, { 2 }, { 3 } }, { 1, 2 } },
        { { { 1 }, { 2, 5, 6 } }, { 1, 2 } },
        { {}, {} },
        { { {}, { 1, 2 } }, {} },
    };
    for (const auto& [planar, expected] : cases)
        EXPECT_EQ(ChannelMapping::toStereoInterleaved(planar), expected);
}

TEST(ChannelMapping, InterleaveStereoInPlaceOfTheCaller)
{
    const std::vector<float> left { 1, 2, 3 };
    const std::vector<float> right { 4, 5, 6 };
    // Three frames need six floats. The buffer is reused below, so the 3, 6 at its end come from
    // the first call.
    std::vector<float> into(6, -1.0f);
    ChannelMapping::interleaveStereo(left.data(), right.data(), 3, into.data());
    EXPECT_EQ(into, (std::vector<float> { 1, 4, 2, 5, 3, 6 }));
    ChannelMapping::interleaveStereo(left.data(), nullptr, 2, into.data());
    EXPECT_EQ(into, (std::vector<float> { 1, 1, 2, 2, 3, 6 })); // mono to both sides, the rest untouched
}
