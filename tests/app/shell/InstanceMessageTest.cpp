/*
 * Tests how the bytes passed between two instances are judged while they may still be arriving. A
 * beginning that could yet become the expected word is incomplete, and the first byte that does
 * not fit settles the matter.
 */
#include "app/shell/InstanceMessage.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using InstanceMessage::Verdict;

TEST(InstanceMessage, TheFirstBytesAreTheMessageAndNothingElseIsHeard)
{
    // "activate" still lacks its line feed and so has to wait, while "activate\r\n" fails at the
    // ninth byte. Once the full message is there, even ten megabytes after it change nothing.
    const struct {
        QByteArray received;
        Verdict verdict;
    } cases[] = {
        { "", Verdict::incomplete },
        { "act", Verdict::incomplete },
        { "activate", Verdict::incomplete },
        { "activate\n", Verdict::activate },
        { "activate\n" + QByteArray(10 * 1024 * 1024, 'x'), Verdict::activate },
        { "activate\r\n", Verdict::refused },
        { "Activate\n", Verdict::refused },
        { "x", Verdict::refused },
        { QByteArray(1, '\0'), Verdict::refused },
        { QByteArray(InstanceMessage::kMaximumBytes * 4, 'a'), Verdict::refused },
    };
    for (const auto& c : cases) {
        // Shortened so that the very long rows do not flood a failure report.
        SCOPED_TRACE(c.received.left(20).toStdString());
        EXPECT_EQ(InstanceMessage::judge(c.received), c.verdict);
    }
}

TEST(InstanceMessage, OnlyTheWholeAnswerSaysTheWindowCameForward)
{
    // complete means that no further byte can change the verdict, so "x" is complete without being
    // raised.
    const struct {
        QByteArray reply;
        bool raised;
        bool complete;
    } cases[] = {
        { "", false, false },
        { "rai", false, false },
        { "raised", false, false },
        { "raised\n", true, true },
        { "raised\nmore", true, true },
        { "x", false, true },
        { "Raised\n", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const auto verdict = InstanceMessage::judgeReply(c.reply);
        EXPECT_EQ(verdict.raised, c.raised);
        EXPECT_EQ(verdict.complete, c.complete);
    }
}

} // namespace
} // namespace olbrix
