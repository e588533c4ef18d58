/*
 * Reads audio files through the command line tools ffprobe, ffmpeg and sox, so that tests can
 * compare a file with what other programs make of it. Each function runs one tool to its end and
 * parses its standard output, either JSON or raw float samples. A tool that fails gives no result
 * at all, never a partial one.
 */
#include "support/AudioFileProbe.h"

#include "support/ChildProgram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstring>

namespace olbrix::test {

namespace {

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    // Output written before a failure is dropped.
    if (!waitForChildProgram(process) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::vector<float> floatsFrom(const QByteArray& bytes)
{
    // The division rounds down, so a trailing partial sample is left out: 10 bytes give 2 samples
    // and 8 copied bytes. The bytes are taken in host order, which fits the tools' little-endian
    // output on a little-endian host.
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
    // Output that is not valid JSON parses to an empty object, so the check on the format below
    // catches that case too.
    const QJsonObject root = QJsonDocument::fromJson(*output).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    if (format.isEmpty())
        return std::nullopt;
    ProbedAudio probed;
    probed.formatName = format.value(QStringLiteral("format_name")).toString();
    probed.durationSeconds = format.value(QStringLiteral("duration")).toString().toDouble();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QStringLiteral("codec_type")).toString() != QStringLiteral("audio"))
            continue;
        probed.codecName = stream.value(QStringLiteral("codec_name")).toString();
        // ffprobe writes the sample rate and durations as JSON strings but the channel count as a
        // number, hence the different conversions.
        probed.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
        probed.channels = stream.value(QStringLiteral("channels")).toInt();
        probed.durationSeconds = stream.value(QStringLiteral("duration")).toString().toDouble();
        const QString timeBase = stream.value(QStringLiteral("time_base")).toString();
        const QJsonValue durationTs = stream.value(QStringLiteral("duration_ts"));
        // The stream's duration_ts counts ticks of its time base, which are frames only when a
        // tick lasts one frame. At 48000 Hz with time base 1/48000, 96000 ticks are 96000 frames;
        // with 1/1000 the field stays empty.
        if (!durationTs.isUndefined() && timeBase == QStringLiteral("1/%1").arg(probed.sampleRate))
            probed.durationFrames = static_cast<qint64>(durationTs.toDouble());
        break;
    }
    return probed;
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
    // sox applies format options to the file named after them, so these describe the raw output
    // and not the input.
    const auto output = runTool(QStringLiteral("sox"),
        { path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
            QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
            QStringLiteral("-L"), QStringLiteral("-") });
    if (!output)
        return std::nullopt;
    return floatsFrom(*output);
}

} // namespace olbrix::test
