#pragma once

#include "platform/engine/AudioFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

// One open file of one container, fed interleaved 32-bit float frames. Not thread-safe.
class AudioFileBackend {
public:
    virtual ~AudioFileBackend() = default;
    // Throws AudioFileError; `frames` frames of the file's channel count.
    virtual void writeInterleaved(const float* samples, std::uint32_t frames) = 0;
    // Finalises the file (headers, lengths, trailer) and closes it; throws AudioFileError.
    virtual void close() = 0;
};

enum class SndfileContainer { Wave, CoreAudioFormat };

std::unique_ptr<AudioFileBackend> openSndfile(
    const std::string& path, SndfileContainer container, int sampleRate, int channels);
std::unique_ptr<AudioFileBackend> openAac(
    const std::string& path, int sampleRate, int channels, std::int64_t bitRate);

// See AudioFile::finishInterrupted.
std::vector<AudioFile::FinishedTake> finishInterruptedAac(const std::string& folder);
std::vector<AudioFile::FinishedTake> finishCutShortPcm(const std::string& folder);
// The marker beside a WAV or CAF take while this process writes it: made when the take opens,
// removed when it closes. A take open in this process is never taken for one cut short.
std::string recordingMarker(const std::string& take);
void markRecording(const std::string& take);
void unmarkRecording(const std::string& take);

// "cannot write to “name”: reason" and its kin: the file's name, not its whole path.
std::string fileErrorText(const char* action, const std::string& path, const std::string& reason);

} // namespace engine::detail
