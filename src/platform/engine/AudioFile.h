#pragma once

#include "platform/engine/AudioFileSettings.h"
#include "platform/engine/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PCMBuffer;

namespace detail {
class AudioFileBackend;
}

// An audio file open for writing. The container follows the extension: "wav" makes a WAVE
// file and "caf" a Core Audio Format file (both 32-bit float linear PCM, from settings with
// AVFormatIDKey 'lpcm'), "m4a" an MPEG-4 audio file of AAC (AVFormatIDKey 'aac ', at
// AVEncoderBitRateKey bit/s). Buffers are handed over in the processing format and converted.
// Closing (or destroying) the file finalises it. Until then every file is brought up to date for
// readers at the checkpoints of `ReaderCheckpoints` (WAV and CAF rewrite their header, AAC
// writes a fragment), so a process killed while writing leaves a file that every reader opens
// with all but its last second, or its first quarter second when killed early. An AAC write
// that meets a full disk cuts the file back to its last whole fragment, so its index states
// what decodes. Not thread-safe: one thread at a time.
class AudioFile {
public:
    // Creates or replaces the file; throws AudioFileError, and then leaves no file where there
    // was none. Only 32-bit float processing formats are accepted.
    AudioFile(const std::string& path, const AudioSettings& settings, CommonFormat processingCommonFormat,
        bool processingInterleaved);
    // Finalises the file unless close() already did; a failure here goes to standard error,
    // so call close() where it must be seen.
    ~AudioFile();

    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Appends the buffer's frameLength frames; throws AudioFileError. After a failure the file
    // keeps what was written before it and can still be closed.
    void write(const PCMBuffer& buffer);
    // Finalises and closes the file; throws AudioFileError. Later calls do nothing.
    void close();

    // A take whose last step a process killed left undone: the path and, when it could not be
    // finished, why.
    struct FinishedTake {
        std::string path;
        std::optional<std::string> failure;
        // A WAV or CAF take whose process ended while writing it: the frames its header stated
        // and those it holds, which the header states now.
        bool headerFinished = false;
        std::int64_t framesStated = 0;
        std::int64_t framesHeld = 0;
        double sampleRate = 0;
    };
    // Finishes the takes in `folder` a killed process left unfinished: an AAC take's trimmed
    // copy ("<take>.m4a.partial", cut anywhere) is made again from the take and replaces it; a
    // copy whose take is gone becomes the take when it reads. A WAV or CAF take is marked while
    // it is written (".<take>.recording" beside it); one whose marker outlived its process has
    // its header brought up to every whole frame it holds (its last checkpoint stated less). Any thread;
    // serialised with the finishing of takes closing now.
    static std::vector<FinishedTake> finishInterrupted(const std::string& folder);

    const std::string& path() const { return m_path; }
    const AudioFormat& processingFormat() const { return m_processingFormat; }
    // Frames written so far.
    std::int64_t length() const { return m_length; }

private:
    std::string m_path;
    AudioFormat m_processingFormat;
    std::unique_ptr<detail::AudioFileBackend> m_backend;
    std::vector<float> m_interleaveScratch;
    std::int64_t m_length = 0;
};

} // namespace engine
