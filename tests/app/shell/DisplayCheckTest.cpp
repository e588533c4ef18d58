/*
 * Tests the check that decides, from the arguments and the environment, whether Qt has a platform
 * it can start on. missingDisplay() returns nothing when the launch may go on and a message when
 * it must be refused. It reads variables through a function passed in, so the cases use made-up
 * environments and leave the real one alone.
 */
#include "app/shell/DisplayCheck.h"

#include <QHash>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(DisplayCheck, RefusesOnlyWhenNoPlatformQtWouldPickCanStart)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QHash<QString, QString> environment;
        bool runs;
    };
    // A platform asked for by name needs its own display: xcb needs DISPLAY and wayland needs
    // WAYLAND_DISPLAY, and the other one does not help. A list passes if one entry can start:
    // "wayland;xcb" with DISPLAY ":1" fails on the first and runs on the second.
    const Case cases[] = {
        { "nothing at all", { "olbrix" }, {}, false },
        { "an X display", { "olbrix" }, { { "DISPLAY", ":0" } }, true },
        { "a Wayland display", { "olbrix" }, { { "WAYLAND_DISPLAY", "wayland-0" } }, true },
        { "offscreen asked for", { "olbrix" }, { { "QT_QPA_PLATFORM", "offscreen" } }, true },
        { "offscreen with its options", { "olbrix" },
            { { "QT_QPA_PLATFORM", "offscreen:configfile=/tmp/s.json" } }, true },
        { "X asked for without a display", { "olbrix" }, { { "QT_QPA_PLATFORM", "xcb" } }, false },
        { "X asked for on a Wayland session", { "olbrix" },
            { { "QT_QPA_PLATFORM", "xcb" }, { "WAYLAND_DISPLAY", "wayland-0" } }, false },
        { "Wayland asked for on an X session", { "olbrix" },
            { { "QT_QPA_PLATFORM", "wayland" }, { "DISPLAY", ":0" } }, false },
        { "a list whose second entry runs", { "olbrix" },
            { { "QT_QPA_PLATFORM", "wayland;xcb" }, { "DISPLAY", ":1" } }, true },
        { "a list of which none runs", { "olbrix" }, { { "QT_QPA_PLATFORM", "wayland;xcb" } }, false },
        { "the command line wins", { "olbrix", "-platform", "offscreen" }, { { "QT_QPA_PLATFORM", "xcb" } },
            true },
        { "the command line with two dashes", { "olbrix", "--platform", "xcb" },
            { { "QT_QPA_PLATFORM", "offscreen" } }, false },
        { "an empty variable is none", { "olbrix" }, { { "DISPLAY", "" }, { "QT_QPA_PLATFORM", "" } },
            false },
        { "a platform word as the last argument names nothing", { "olbrix", "-platform" },
            { { "DISPLAY", ":0" } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A variable missing from the table comes back as a null string, one set to "" as an empty
        // string; both must count as not set.
        const auto variable = [&c](const char* name) { return c.environment.value(QLatin1String(name)); };
        const std::optional<QString> refused = missingDisplay(c.arguments, variable);
        EXPECT_EQ(!refused, c.runs);
        if (refused) {
            // The message must fit on one line and name the setting that works without a display.
            EXPECT_FALSE(refused->contains(QLatin1Char('\n')));
            EXPECT_TRUE(refused->contains(QLatin1String("QT_QPA_PLATFORM=offscreen")));
        }
    }
}

} // namespace
} // namespace olbrix
