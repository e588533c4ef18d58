#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace olbrix::test {

// What ffprobe says of a file's container and its first audio stream (codec empty when it has none).
struct ProbedAudio {
    QString formatName; // the container, e.g. "wav", "caf", "mov,mp4,m4a,3gp,3g2,mj2"
    QString codecName; // e.g. "pcm_f32le", "aac"
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0.0; // the stream's, else the container's
    std::optional<qint64> durationFrames; // the stream's length in frames, when it states one
};

// Runs ffprobe on the file; none when it cannot read it.
std::optional<ProbedAudio> probeAudioFile(const QString& path);

// Decodes the file to interleaved 32-bit float frames with ffmpeg or sox (independent readers);
// none when the tool fails.
std::optional<std::vector<float>> decodeWithFfmpeg(const QString& path);
std::optional<std::vector<float>> decodeWithSox(const QString& path);

} // namespace olbrix::test
