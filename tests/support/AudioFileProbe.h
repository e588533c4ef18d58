#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace olbrix::test {

// What ffprobe says of a file's first audio stream and container.
struct ProbedAudio {
    QString formatName; // the container, e.g. "wav", "caf", "mov,mp4,m4a,3gp,3g2,mj2"
    QString codecName; // e.g. "pcm_f32le", "aac"
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0.0;
    std::optional<qint64> durationFrames; // the stream's length in frames, when it states one
};

// Runs ffprobe on the file; none when it cannot read it.
std::optional<ProbedAudio> probeAudioFile(const QString& path);

// Decodes the file to interleaved 32-bit float frames with ffmpeg or sox (independent readers);
// none when the tool fails.
std::optional<std::vector<float>> decodeWithFfmpeg(const QString& path);
std::optional<std::vector<float>> decodeWithSox(const QString& path);

// Frequency of a steady tone in one channel over the frames [from, to), from its rising zero
// crossings (interpolated).
double measuredFrequency(const std::vector<float>& interleaved, int channels, int channel, double sampleRate,
    std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1));
// Largest magnitude in one channel over the frames [from, to).
float peakLevel(const std::vector<float>& interleaved, int channels, int channel, std::size_t from = 0,
    std::size_t to = static_cast<std::size_t>(-1));

} // namespace olbrix::test
