/*
 * Checks what dropping one canvas node on another means, and how a repeated drop changes an output
 * list. actionFor maps the dragged and the target node to an optional action, and toggledOutput
 * returns the list after the drop. Both are called directly with small values, so no graph or view
 * has to exist.
 */
#include "ui/canvas/board/TivaneCanvasPatching.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

using namespace TivaneCanvasPatching;

// Fills in the kind alone and leaves the other fields at their defaults, so the expected actions
// can rest on nothing but the kinds.
TivaneCanvasNode nodeOf(TivaneCanvasKind kind)
{
    TivaneCanvasNode node;
    node.kind = std::move(kind);
    return node;
}

TEST(TivaneCanvasPatchingTest, OnlySourceToMixAndMixToOutputPatch)
{
    const auto source = nodeOf({ TivaneCanvasKind::Source { "app.7" } });
    const auto source2 = nodeOf({ TivaneCanvasKind::Source { "sys" } });
    const auto bus = nodeOf({ TivaneCanvasKind::Bus { "main" } });
    const auto rack = nodeOf({ TivaneCanvasKind::Rack { "send.1" } });
    // The random id never reaches an expected action: a plug-in stands for the destination it sits
    // in, here send.2.
    const auto plugin = nodeOf({ TivaneCanvasKind::Plugin { "send.2", QUuid::createUuid() } });
    const auto output = nodeOf({ TivaneCanvasKind::Output { "usb" } });
    const auto output2 = nodeOf({ TivaneCanvasKind::Output { "hp" } });
    const auto clock = nodeOf({ TivaneCanvasKind::Clock {} });
    const auto meter = nodeOf({ TivaneCanvasKind::Meter {} });
    const auto recorder = nodeOf({ TivaneCanvasKind::Recorder {} });

    // Nodes are held by reference, so they must be locals that outlive the table. The name
    // identifies a failing row.
    struct Case {
        const char* name;
        const TivaneCanvasNode& dragged;
        const TivaneCanvasNode& target;
        std::optional<Action> action;
    };
    // Direction makes no difference: source onto bus and bus onto source both give ToggleRoute
    // with app.7 first and main second. A rack or plug-in acts for its destination. Rows with
    // nullopt are pairs that must not patch, such as a source straight onto an output.
    const Case cases[] = {
        { "source onto bus", source, bus, ToggleRoute { "app.7", "main" } },
        { "bus onto source", bus, source, ToggleRoute { "app.7", "main" } },
        { "source onto rack", source, rack, ToggleRoute { "app.7", "send.1" } },
        { "plug-in onto source", plugin, source, ToggleRoute { "app.7", "send.2" } },
        { "bus onto output", bus, output, ToggleOutput { "main", "usb" } },
        { "output onto rack", output, rack, ToggleOutput { "send.1", "usb" } },
        { "plug-in onto output", plugin, output, ToggleOutput { "send.2", "usb" } },
        { "source onto source", source, source2, std::nullopt },
        { "source onto output", source, output, std::nullopt },
        { "output onto source", output, source, std::nullopt },
        { "bus onto rack", bus, rack, std::nullopt },
        { "output onto output", output, output2, std::nullopt },
        { "clock onto output", clock, output, std::nullopt },
        { "source onto meter", source, meter, std::nullopt },
        { "recorder onto bus", recorder, bus, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionFor(c.dragged, c.target), c.action) << c.name;
}

TEST(TivaneCanvasPatchingTest, ADropAgainUndoesItsOutput)
{
    // A new output joins at the end, so the order of those already there is kept.
    EXPECT_EQ(toggledOutput({ "a", "b" }, "c"), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(toggledOutput({ "a", "b", "a" }, "a"), QStringList({ "b", "a" })); // first occurrence only
    EXPECT_EQ(toggledOutput({}, "a"), QStringList({ "a" }));
}

} // namespace
} // namespace olbrix
