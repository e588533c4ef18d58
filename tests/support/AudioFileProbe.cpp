#include "support/AudioFileProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace olbrix::test {

namespace {

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::vector<float> floatsFrom(const QByteArray& bytes)
{
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace

std::optional<ProbedAudio> probeAudioFile(const QString& path)
{
    const auto output = runTool(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
            QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path });
    if (!output)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(*output).object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QStringLiteral("codec_type")).toString() != QStringLiteral("audio"))
            continue;
        ProbedAudio probed;
        probed.formatName
            = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
        probed.codecName = stream.value(QStringLiteral("codec_name")).toString();
        probed.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
        probed.channels = stream.value(QStringLiteral("channels")).toInt();
        probed.durationSeconds = stream.value(QStringLiteral("duration")).toString().toDouble();
        const QString timeBase = stream.value(QStringLiteral("time_base")).toString();
        const QJsonValue durationTs = stream.value(QStringLiteral("duration_ts"));
        if (!durationTs.isUndefined() && timeBase == QStringLiteral("1/%1").arg(probed.sampleRate))
            probed.durationFrames = static_cast<qint64>(durationTs.toDouble());
        return probed;
    }
    return std::nullopt;
}

std::optional<std::vector<float>> decodeWithFfmpeg(const QString& path)
{
    const auto output = runTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
            QStringLiteral("f32le"), QStringLiteral("-") });
    if (!output)
        return std::nullopt;
    return floatsFrom(*output);
}

std::optional<std::vector<float>> decodeWithSox(const QString& path)
{
    const auto output = runTool(QStringLiteral("sox"),
        { path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
            QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
            QStringLiteral("-L"), QStringLiteral("-") });
    if (!output)
        return std::nullopt;
    return floatsFrom(*output);
}

double measuredFrequency(const std::vector<float>& interleaved, int channels, int channel, double sampleRate,
    std::size_t from, std::size_t to)
{
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, frames); ++i) {
        const float a = interleaved[(i - 1) * channels + channel];
        const float b = interleaved[i * channels + channel];
        if (a < 0.0f && b >= 0.0f) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

float peakLevel(
    const std::vector<float>& interleaved, int channels, int channel, std::size_t from, std::size_t to)
{
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, frames); ++i)
        peak = std::max(peak, std::fabs(interleaved[i * channels + channel]));
    return peak;
}

} // namespace olbrix::test
