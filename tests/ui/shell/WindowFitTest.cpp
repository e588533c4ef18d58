/*
 * Checks how large the main window opens and where tool windows go, first as arithmetic over
 * tables of rectangles, then with the real window on simulated screens. Qt reads its platform and
 * scale factor when the application starts, so each real-window check re-runs this same executable
 * as a child process with its own environment and a filter for one test. An environment flag tells
 * that test it is on the prepared screen; without the flag it skips itself. The parent judges the
 * child by exit code and printed summary, so renaming a child test means changing its filter
 * string too.
 */
#include "ui/shell/WindowFit.h"

#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "support/ChildTestEnvironment.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScreen>

namespace olbrix {
namespace {

// Each axis is expected to be the smaller of the wanted size and the room less a reserve, 16
// across and 48 down. A 1280 x 768 room therefore turns 1280 x 800 into 1264 x 720.
TEST(WindowFit, ShrinksToTheScreensRoomButNotBelowTheMinimum)
{
    struct Case {
        const char* name;
        QSize wanted;
        QSize minimum;
        QRect available;
        QSize expected;
    };
    // The 1.25 case is 1600 / 1.25 = 1280 by 1000 / 1.25 = 800, less the 32-point panel. On 1024 x
    // 640 the height comes to 640 - 48 = 592, under the 620 minimum. An empty available rectangle
    // leaves the wanted size as it was.
    const Case cases[] = {
        { "room to spare", { 1280, 800 }, { 960, 620 }, { 0, 0, 1920, 1200 }, { 1280, 800 } },
        { "1600 x 1000 at 1.25, a 32-point panel", { 1280, 800 }, { 960, 620 }, { 0, 32, 1280, 768 },
            { 1264, 720 } },
        { "exactly the room", { 1264, 720 }, { 960, 620 }, { 0, 0, 1280, 768 }, { 1264, 720 } },
        { "a minimum larger than the room gives way", { 1280, 800 }, { 960, 620 }, { 0, 0, 1024, 640 },
            { 1008, 592 } },
        { "smaller than the minimum", { 1280, 800 }, { 960, 620 }, { 0, 0, 800, 600 }, { 784, 552 } },
        { "no minimum", { 900, 560 }, {}, { 0, 0, 800, 600 }, { 784, 552 } },
        { "a second screen's origin plays no part", { 900, 560 }, {}, { 1920, 0, 800, 600 }, { 784, 552 } },
        { "no screen", { 1280, 800 }, { 960, 620 }, {}, { 1280, 800 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedWindowSize(c.wanted, c.minimum, c.available), c.expected);
    }
}

// The expected positions follow one order: 12 to the right of the main window, else 12 to its
// left, else over it and 56 in from its corner. Each cascade step adds 28, downwards only when
// beside, and both ways when over.
TEST(WindowFit, ToolWindowsOpenBesideTheMainWindowCascadedOnItsScreen)
{
    struct Case {
        const char* name;
        QRect main;
        QSize frame;
        QRect available;
        int cascade;
        QPoint expected;
    };
    const QRect screen(0, 0, 1600, 1000);
    // Worked from the rows: right is 1000 + 12 = 1012, left is 600 - 12 - 500 = 88, over is 160 +
    // 56 = 216, and two steps more give 272. On the small screen the cascade would pass the edge,
    // so the position is held at 1024 - 916 = 108 and 640 - 608 = 32.
    const Case cases[] = {
        { "room on the right", { 0, 0, 1000, 700 }, { 500, 420 }, screen, 0, { 1012, 0 } },
        { "the next one a step lower", { 0, 0, 1000, 700 }, { 500, 420 }, screen, 1, { 1012, 28 } },
        { "room only on the left", { 600, 100, 1000, 700 }, { 500, 420 }, screen, 0, { 88, 100 } },
        { "no room beside: over it, from its corner", { 160, 100, 1280, 800 }, { 536, 468 }, screen, 0,
            { 216, 156 } },
        { "cascaded over it", { 160, 100, 1280, 800 }, { 536, 468 }, screen, 2, { 272, 212 } },
        { "kept whole on a small screen", { 0, 0, 1024, 640 }, { 916, 608 }, { 0, 0, 1024, 640 }, 3,
            { 108, 32 } },
        { "a second screen", { 1600, 0, 1000, 700 }, { 500, 420 }, { 1600, 0, 1600, 1000 }, 0, { 2612, 0 } },
        { "larger than the screen", { 0, 0, 1024, 640 }, { 1200, 700 }, { 0, 0, 1024, 640 }, 0, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = toolWindowPosition(c.main, c.frame, c.available, c.cascade);
        EXPECT_EQ(at, c.expected);
        // A frame larger than the screen cannot be contained, so that row is checked by its
        // position alone, the screen's corner.
        if (c.frame.width() <= c.available.width() && c.frame.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(QRect(at, c.frame)));
        }
    }
}

using ScaledScreenChild = test::ShellFixture;

// Run only inside the process that the next test starts on a scaled screen.
TEST_F(ScaledScreenChild, FirstWindowFits)
{
    // In an ordinary run the sizes below would be measured against whatever screen the tests
    // happen to have, so the test skips unless the parent set the flag.
    if (qEnvironmentVariableIsEmpty("OLBRIX_TEST_SCALED_SCREEN"))
        GTEST_SKIP() << "run by WindowFit.TheFirstWindowFitsA1600By1000ScreenAt125Percent";
    start();
    QWidget& main = window();
    const QRect available = main.screen()->availableGeometry();
    // Proves the configuration and the scale both took effect: 1600 x 1000 divided by 1.25.
    // Otherwise the limits below would say nothing about this screen.
    EXPECT_EQ(available.size(), QSize(1280, 800));
    EXPECT_LE(main.width() + kWindowDecorationAllowance.width(), available.width());
    EXPECT_LE(main.height() + kWindowDecorationAllowance.height(), available.height());
    EXPECT_GE(main.width(), 960);
    EXPECT_GE(main.height(), 620);
}

TEST(WindowFit, TheFirstWindowFitsA1600By1000ScreenAt125Percent)
{
    QProcess child;
    QProcessEnvironment environment = test::childTestEnvironment();
    // OLBRIX_TEST_SCREENS is joined to its neighbours at compile time, so it has to be a macro
    // that expands to a string literal.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=" OLBRIX_TEST_SCREENS "/scaled-1600x1000.json"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
    environment.insert(QStringLiteral("OLBRIX_TEST_SCALED_SCREEN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Merged channels put the child's error output into the text that readAll returns, so a
    // failure message here shows both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=ScaledScreenChild.FirstWindowFits") });
    // The limit is in milliseconds, two minutes. The wait also fails if the child could not be
    // started.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: GoogleTest also exits with 0 when the filter matches nothing or
    // the test skips itself. Only the summary line shows that one test really ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

using SmallScreenChild = test::ShellFixture;

// Run only inside the process that the next test starts on a 1024 x 640 screen.
TEST_F(SmallScreenChild, FirstWindowFitsInEveryStyleAndTheEmptyCanvasReads)
{
    if (qEnvironmentVariableIsEmpty("OLBRIX_TEST_SMALL_SCREEN"))
        GTEST_SKIP() << "run by WindowFit.TheFirstWindowFitsA1024By640Screen";
    start();
    MainWindowView& main = window();
    const QRect available = main.screen()->availableGeometry();
    // Fatal, unlike the size checks that follow, because they all measure against this screen.
    ASSERT_EQ(available.size(), QSize(1024, 640));
    for (const ViewStyle style : kAllViewStyles) {
        SCOPED_TRACE(rawValue(style).toStdString());
        ViewStyleSettings& styles = shell->styles();
        // The style is brought into the pair before it is made current. With canvas and console in
        // the pair, routing would give routing first and canvas second.
        if (!styles.pair().contains(style))
            styles.setPair(
                StylePair(style, styles.pair().a() == style ? styles.pair().b() : styles.pair().a()));
        styles.setCurrentStyle(style);
        // Handling one round of events can post more, such as layout requests, so several rounds
        // run before the window is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Frame included: the decoration allowance stands for the title bar and borders.
        EXPECT_LE(main.height() + kWindowDecorationAllowance.height(), available.height());
        EXPECT_LE(main.width() + kWindowDecorationAllowance.width(), available.width());
        // The current height alone could hide a layout that demands more, so the height the layout
        // asks for at least must fit the screen too.
        EXPECT_LE(main.minimumSizeHint().height() + kWindowDecorationAllowance.height(), available.height());
        // The cast gives null for a detail view of another type, so the zoom is checked only when
        // the canvas is showing.
        if (auto* canvas = qobject_cast<TivaneCanvasView*>(main.detail())) {
            // An empty mix: its tiles stay readable beside the panel, however little room is left.
            EXPECT_GE(canvas->board()->view().zoom, TivaneCanvasBoardGeometry::kReadableZoom);
        }
    }
}

TEST(WindowFit, TheFirstWindowFitsA1024By640Screen)
{
    QProcess child;
    QProcessEnvironment environment = test::childTestEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=" OLBRIX_TEST_SCREENS "/small-1024x640.json"));
    // No scale factor is inserted here; the child asserts that its screen measures 1024 x 640.
    environment.insert(QStringLiteral("OLBRIX_TEST_SMALL_SCREEN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral(
            "--gtest_filter=SmallScreenChild.FirstWindowFitsInEveryStyleAndTheEmptyCanvasReads") });
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
} // namespace olbrix
