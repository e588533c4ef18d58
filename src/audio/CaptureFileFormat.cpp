/*
 * Gives a recording's file type its stored text, its display name and the settings the platform's
 * file writer takes. Reading a stored text compares it with the very strings the type gives out,
 * so the two directions cannot drift apart; the settings are AAC for m4a and one shared 32-bit
 * float PCM layout for the other two.
 */
#include "audio/CaptureFileFormat.h"

namespace olbrix {

std::optional<CaptureFileFormat> CaptureFileFormat::fromRawValue(QStringView rawValue)
{
    // The comparison is case-sensitive, so "WAV" makes no format.
    for (CaptureFileFormat format : allCases())
        if (rawValue == format.rawValue())
            return format;
    return std::nullopt;
}

const std::array<CaptureFileFormat, 3>& CaptureFileFormat::allCases()
{
    static const std::array<CaptureFileFormat, 3> cases { wav, caf, m4a };
    return cases;
}

QString CaptureFileFormat::rawValue() const
{
    switch (m_value) {
    case wav:
        return QStringLiteral("wav");
    case caf:
        return QStringLiteral("caf");
    case m4a:
        return QStringLiteral("m4a");
    }
    // Reached only by a value outside the enumeration, since the switch covers each named one.
    return {};
}

QString CaptureFileFormat::displayName() const
{
    switch (m_value) {
    case wav:
        return QStringLiteral("WAV (32-bit float)");
    case caf:
        return QStringLiteral("CAF (32-bit float)");
    case m4a:
        return QStringLiteral("AAC (.m4a, 256 kb/s)");
    }
    return {};
}

engine::AudioSettings CaptureFileFormat::settings(double sampleRate, std::int64_t channels) const
{
    using namespace engine;
    if (m_value == m4a)
        return { { AVFormatIDKey, kAudioFormatMPEG4AAC }, { AVSampleRateKey, sampleRate },
            { AVNumberOfChannelsKey, channels }, { AVEncoderBitRateKey, std::int64_t(256000) } };
    return { { AVFormatIDKey, kAudioFormatLinearPCM }, { AVSampleRateKey, sampleRate },
        { AVNumberOfChannelsKey, channels }, { AVLinearPCMBitDepthKey, std::int64_t(32) },
        { AVLinearPCMIsFloatKey, true }, { AVLinearPCMIsBigEndianKey, false },
        { AVLinearPCMIsNonInterleaved, false } };
}

} // namespace olbrix
