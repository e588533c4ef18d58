/*
 * Checks that the line repeats the server's description and gains a note after a dash when the
 * server does not answer, while an empty description stays empty even then.
 */
#include "app/shell/AudioServerLine.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(AudioServerLine, SaysWhenTheServerDoesNotAnswer)
{
    const struct {
        QString description;
        bool answering;
        QString line;
    } cases[] = {
        { "Audio server: PipeWire", true, "Audio server: PipeWire" },
        { "Audio server: PipeWire", false, "Audio server: PipeWire \u2014 not answering" },
        { "Audio server: emulated", true, "Audio server: emulated" },
        { "", false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(audioServerLine(c.description, c.answering), c.line);
}

} // namespace
} // namespace olbrix
