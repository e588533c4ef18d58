/*
 * Checks how four-character codes pack into integers and back into text, and how CoreAudioError
 * builds its message from a status and such a code.
 */
#include "audio/CoreAudioError.h"

#include "audio/FourCharCode.h"

#include <gtest/gtest.h>

using namespace olbrix;

TEST(FourCharCode, ReadsMostSignificantByteFirst)
{
    // Byte by byte: d is 0x64, e is 0x65, v is 0x76 and # is 0x23, with the first character in the
    // highest byte.
    EXPECT_EQ(fourCharCode("dev#"), 0x64657623u);
    EXPECT_EQ(fourCharString(fourCharCode("dev#")), QStringLiteral("dev#"));
    EXPECT_EQ(fourCharString(fourCharCode("uid ")), QStringLiteral("uid "));
}

TEST(FourCharCode, DecodesTheHighHalfAsMacRoman)
{
    // 0xA5 is a bullet, 0xE1 a middle dot, 0x8E an e with acute accent in Mac OS Roman.
    EXPECT_EQ(fourCharString(0x41A5E18Eu), QString::fromUtf8("A\u2022\u00B7\u00E9"));
}

TEST(CoreAudioError, DescriptionQuotesTheSelectorAndKeepsTheSign)
{
    // Five bytes hold four characters and the terminator.
    struct Case {
        std::int32_t status;
        const char code[5];
        const char* text;
    };
    const Case cases[] = {
        { -50, "uid ", "CoreAudio error -50 reading 'uid '" },
        { 2003332927, "tmft", "CoreAudio error 2003332927 reading 'tmft'" },
        { 0, "id2p", "CoreAudio error 0 reading 'id2p'" },
    };
    for (const auto& c : cases) {
        const CoreAudioError error(c.status, fourCharCode(c.code));
        EXPECT_EQ(error.description(), QString::fromUtf8(c.text));
        EXPECT_STREQ(error.what(), c.text);
    }
}
