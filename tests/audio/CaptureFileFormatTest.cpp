/*
 * Pins the three capture file formats: their order, raw strings, extensions and display names,
 * which strings are accepted as a format, and the settings each one hands to the platform's audio
 * writer. A raw string must survive the round trip through fromRawValue, and nothing near it may
 * pass.
 */
#include "audio/CaptureFileFormat.h"

#include <QSet>
#include <gtest/gtest.h>

using olbrix::CaptureFileFormat;

TEST(CaptureFileFormat, CasesInOrderWithNamesAndExtensions)
{
    const auto& all = CaptureFileFormat::allCases();
    // Stops the test on a wrong size, since the loop runs to all.size() and indexes arrays of
    // three.
    ASSERT_EQ(all.size(), 3u);
    const char* raw[] = { "wav", "caf", "m4a" };
    const char* display[] = { "WAV (32-bit float)", "CAF (32-bit float)", "AAC (.m4a, 256 kb/s)" };
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), QString::fromUtf8(raw[i]));
        EXPECT_EQ(all[i].id(), QString::fromUtf8(raw[i]));
        EXPECT_EQ(all[i].fileExtension(), QString::fromUtf8(raw[i]));
        EXPECT_EQ(all[i].displayName(), QString::fromUtf8(display[i]));
    }
    // Four entries with wav twice must leave three, which needs hashing and equality to agree.
    const QSet<CaptureFileFormat> distinct { all[0], all[1], all[2], CaptureFileFormat::wav };
    EXPECT_EQ(distinct.size(), 3);
}

TEST(CaptureFileFormat, OnlyTheThreeRawStringsMakeAFormat)
{
    EXPECT_EQ(CaptureFileFormat::fromRawValue(u"wav"), CaptureFileFormat::wav);
    EXPECT_EQ(CaptureFileFormat::fromRawValue(u"caf"), CaptureFileFormat::caf);
    EXPECT_EQ(CaptureFileFormat::fromRawValue(u"m4a"), CaptureFileFormat::m4a);
    for (const char16_t* bad : { u"WAV", u" wav", u"wav ", u"M4A", u"mp3", u"aac", u"" })
        EXPECT_FALSE(CaptureFileFormat::fromRawValue(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(CaptureFileFormat, SettingsForThePlatformWriter)
{
    using namespace engine;
    const AudioSettings pcm {
        { AVFormatIDKey, std::uint32_t(0x6c70636d) }, // 'lpcm'
        { AVSampleRateKey, 48000.0 },
        { AVNumberOfChannelsKey, std::int64_t(2) },
        { AVLinearPCMBitDepthKey, std::int64_t(32) },
        { AVLinearPCMIsFloatKey, true },
        { AVLinearPCMIsBigEndianKey, false },
        { AVLinearPCMIsNonInterleaved, false },
    };
    // Both PCM formats give the same settings, so nothing in them tells the two containers apart.
    EXPECT_EQ(CaptureFileFormat(CaptureFileFormat::wav).settings(48000.0, 2), pcm);
    EXPECT_EQ(CaptureFileFormat(CaptureFileFormat::caf).settings(48000.0, 2), pcm);
    const AudioSettings aac {
        { AVFormatIDKey, std::uint32_t(0x61616320) }, // 'aac '
        { AVSampleRateKey, 44100.0 },
        { AVNumberOfChannelsKey, std::int64_t(1) },
        { AVEncoderBitRateKey, std::int64_t(256000) },
    };
    // Rate and channel count differ from the PCM calls, so fixed values of 48000 and 2 would fail
    // here.
    EXPECT_EQ(CaptureFileFormat(CaptureFileFormat::m4a).settings(44100.0, 1), aac);
}
