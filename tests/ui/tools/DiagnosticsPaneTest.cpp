/*
 * Checks the diagnostics list at two levels: the plain functions that pick a line's tone and word
 * the title, then the widget that shows them. The widget tests pass lines in through setLines and
 * read back the labels, the disclosure button and the copy button. Each of them makes its own
 * pane, but the clipboard belongs to the whole process.
 */
#include "ui/tools/DiagnosticsPane.h"

#include "ToolArtifacts.h"
#include "ui/tools/DiagnosticsLineRule.h"
#include "ui/widgets/WidgetStyle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

// The table pins the rule from both sides. "fail" counts in small or capital letters and inside a
// longer word, the format refusal only in capitals, and a non-zero status alone stays secondary.
// "→ status 0" makes even a line that says failed secondary, while a leading "Status 0" with a
// capital does not.
TEST(DiagnosticsLineRule, ColoursFailuresOrangeUnlessTheStepReportsStatusZero)
{
    struct Case {
        const char* line;
        DiagnosticsLineTone tone;
    };
    const Case cases[] = {
        { "AudioHardwareCreateProcessTap → status 0", DiagnosticsLineTone::secondary },
        { "activation failed: device busy", DiagnosticsLineTone::orange },
        { "Mode flip failed: status 560947818", DiagnosticsLineTone::orange },
        { "TAP CREATE FAILED", DiagnosticsLineTone::orange },
        { "Failure to start", DiagnosticsLineTone::orange },
        { "NO STREAM MATCHES TAP FORMAT — refusing to record the wrong stream", DiagnosticsLineTone::orange },
        { "no stream matches tap format — refusing to record the wrong stream",
            DiagnosticsLineTone::secondary },
        { "start failed → status 0", DiagnosticsLineTone::secondary },
        { "AudioDeviceStart → status 1852797029", DiagnosticsLineTone::secondary },
        { "frames 48000 · peak 0.25", DiagnosticsLineTone::secondary },
        { "Status 0 but failed", DiagnosticsLineTone::orange },
        { "", DiagnosticsLineTone::secondary },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(diagnosticsLineTone(QString::fromUtf8(c.line)), c.tone);
    }
}

TEST(DiagnosticsLineRule, TitleCountsLinesWithoutSingular)
{
    EXPECT_EQ(diagnosticsTitle(1), QStringLiteral("Diagnostics (1 lines)"));
    EXPECT_EQ(diagnosticsTitle(42), QStringLiteral("Diagnostics (42 lines)"));
}

TEST(DiagnosticsPane, ShowsEveryLineInOrderCollapsedAtFirst)
{
    DiagnosticsPane pane;
    // The repeated text must give two labels: equal lines are not merged.
    pane.setLines({ QStringLiteral("same"), QStringLiteral("open failed"), QStringLiteral("same") });
    // Needed for the isVisible() check further down, which is true only when the window is shown
    // too.
    pane.show();

    EXPECT_FALSE(pane.isExpanded());
    EXPECT_EQ(pane.disclosureButton()->text(), QStringLiteral("Diagnostics (3 lines)"));
    // Stops the test on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(pane.lineLabels().size(), 3u);
    EXPECT_EQ(pane.lineLabels()[0]->text(), QStringLiteral("same"));
    EXPECT_EQ(pane.lineLabels()[2]->text(), QStringLiteral("same"));
    // Orange, as dark as it needs to read on the pane.
    const QColor orange = pane.lineLabels()[1]->palette().color(QPalette::WindowText);
    EXPECT_EQ(orange, WidgetStyle::readableOn(WidgetStyle::orange, pane.palette()));
    EXPECT_NEAR(orange.hue(), WidgetStyle::orange.hue(), 2);
    EXPECT_EQ(
        pane.lineLabels()[0]->palette().color(QPalette::WindowText), WidgetStyle::secondary(pane.palette()));
    EXPECT_TRUE(pane.lineLabels()[0]->textInteractionFlags() & Qt::TextSelectableByMouse);

    pane.disclosureButton()->click();
    EXPECT_TRUE(pane.isExpanded());
    EXPECT_TRUE(pane.copyButton()->isVisible());
    pane.resize(440, 220);
    test::saveArtifact(&pane, QStringLiteral("diagnostics-pane"));
}

TEST(DiagnosticsPane, GrowsAndShrinksInPlace)
{
    DiagnosticsPane pane;
    pane.setLines({ QStringLiteral("a"), QStringLiteral("b") });
    QLabel* first = pane.lineLabels()[0];
    pane.setLines({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    // The same pointer shows that growing keeps the labels already there instead of rebuilding
    // them.
    EXPECT_EQ(pane.lineLabels()[0], first);
    pane.setLines({ QStringLiteral("z") });
    ASSERT_EQ(pane.lineLabels().size(), 1u);
    EXPECT_EQ(pane.lineLabels()[0], first);
    EXPECT_EQ(first->text(), QStringLiteral("z"));
    EXPECT_EQ(pane.disclosureButton()->text(), QStringLiteral("Diagnostics (1 lines)"));
}

TEST(DiagnosticsPane, CopyPutsExactlyTheJoinedLinesOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Other text goes in first, so the final comparison cannot pass on something left from before.
    clipboard->setText(QStringLiteral("something held before"));
    DiagnosticsPane pane;
    pane.setLines(
        { QStringLiteral("one → status 0"), QStringLiteral("two failed"), QStringLiteral("three") });
    pane.disclosureButton()->click();
    pane.copyButton()->click();
    // Line feeds stand only between lines: no trailing one, and no title.
    EXPECT_EQ(clipboard->text(), QStringLiteral("one → status 0\ntwo failed\nthree"));
}

} // namespace
} // namespace olbrix
