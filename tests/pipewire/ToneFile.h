/*
 * Builds a whole sine in memory as interleaved float frames and hands it to libsndfile in one
 * call, returning true only if every frame was written and the file closed without error.
 */
#pragma once

#include <QString>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

namespace olbrix::test {

/// Writes a float WAV file of a sine (every channel the same) for the pw-* tools to play.
inline bool writeToneFile(
    const QString& path, double frequency, double amplitude, double seconds, int channels, int rate = 48000)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = value;
    }
    // The call counts frames, not samples: one second of stereo at 48000 is 48000 frames but 96000
    // floats.
    const bool written = sf_writef_float(file, samples.data(), sf_count_t(frames)) == sf_count_t(frames);
    // The close comes first in the expression so that a short write still closes the file.
    return sf_close(file) == 0 && written;
}

} // namespace olbrix::test
