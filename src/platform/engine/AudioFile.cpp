/*
 * Checks the settings of a new recording, picks a writer by file extension and feeds it
 * interleaved float samples. Settings are validated before the disk is touched, and a refusal
 * surfaces as an AudioFileError naming the file. Afterwards each write checks the buffer,
 * interleaves it when needed and passes it to the backend, whose presence is what marks the file
 * as open. Closing gives the backend up, after which writes are refused.
 */
#include "platform/engine/AudioFile.h"

#include "platform/engine/AudioFileBackend.h"
#include "platform/engine/AudioFileError.h"
#include "platform/engine/AudioFileFaults.h"
#include "platform/engine/MediaLibraries.h"
#include "platform/engine/PCMBuffer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace engine {

namespace detail {

// Only the file name is shown, not its folder: "write to" on /a/b/take.wav gives: cannot write to
// “take.wav”: the file is closed.
std::string fileErrorText(const char* action, const std::string& path, const std::string& reason)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return std::string("cannot ") + action + " \u201c" + name + "\u201d: " + reason;
}

} // namespace detail

namespace {

std::string lowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can have
    // for non-ASCII bytes.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

[[noreturn]] void unsupported(const std::string& path, const std::string& what)
{
    throw AudioFileError(detail::fileErrorText("create", path, what));
}

// The result of readContent's checks: rate and channels are whole numbers within range, while the
// format ID is only cast here and is matched to the extension in openBackend.
struct FileContent {
    std::uint32_t formatID;
    int sampleRate;
    int channels;
};

FileContent readContent(const std::string& path, const AudioSettings& settings)
{
    const auto formatID = numberSetting(settings, AVFormatIDKey);
    const auto rate = numberSetting(settings, AVSampleRateKey);
    const auto channels = numberSetting(settings, AVNumberOfChannelsKey);
    if (!formatID || !rate || !channels)
        unsupported(path, "the settings lack the format, sample rate or channel count");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. A
    // fractional rate such as 44100.5 is refused rather than rounded, which also makes the casts
    // to int below exact.
    if (!(*rate >= 1.0 && *rate <= 768000.0) || std::floor(*rate) != *rate)
        unsupported(path, "the sample rate is not supported");
    if (!(*channels >= 1.0 && *channels <= AudioFormat::kMaxChannels) || std::floor(*channels) != *channels)
        unsupported(path, "the channel count is not supported");
    return { static_cast<std::uint32_t>(*formatID), static_cast<int>(*rate), static_cast<int>(*channels) };
}

// A missing float flag counts as integer and a missing bit depth is refused, but a missing endian
// flag passes as little-endian.
void requireFloatPCM(const std::string& path, const AudioSettings& settings)
{
    const bool isFloat = flagSetting(settings, AVLinearPCMIsFloatKey).value_or(false);
    const auto depth = numberSetting(settings, AVLinearPCMBitDepthKey);
    const bool bigEndian = flagSetting(settings, AVLinearPCMIsBigEndianKey).value_or(false);
    if (!isFloat || !depth || *depth != 32.0 || bigEndian)
        unsupported(path, "only 32-bit little-endian float linear PCM is supported");
}

// The extension chooses the container and the format ID must agree with it, so a .wav with AAC
// settings is refused instead of being written as something else. Each check runs before its
// opener, the first step that creates a file.
std::unique_ptr<detail::AudioFileBackend> openBackend(const std::string& path, const AudioSettings& settings)
{
    const FileContent content = readContent(path, settings);
    const std::string extension = lowerExtension(path);
    if (extension == "wav" || extension == "caf") {
        if (content.formatID != kAudioFormatLinearPCM)
            unsupported(path, "a ." + extension + " file holds linear PCM only");
        requireFloatPCM(path, settings);
        const auto container
            = extension == "wav" ? detail::SndfileContainer::Wave : detail::SndfileContainer::CoreAudioFormat;
        return detail::openSndfile(path, container, content.sampleRate, content.channels);
    }
    if (extension == "m4a") {
        if (content.formatID != kAudioFormatMPEG4AAC)
            unsupported(path, "a .m4a file holds AAC only");
        // An absent bit rate means 128000; the range check applies to whatever value results.
        const auto bitRate = numberSetting(settings, AVEncoderBitRateKey).value_or(128000.0);
        if (!(bitRate >= 8000.0 && bitRate <= 512000.0))
            unsupported(path, "the bit rate is not supported");
        // Comes before openAac, which calls FFmpeg straight away; what is missing becomes part of
        // the error text.
        if (const auto missing = detail::mediaLibrariesMissing())
            unsupported(path, "the AAC encoder cannot be loaded (" + *missing + ")");
        return detail::openAac(
            path, content.sampleRate, content.channels, static_cast<std::int64_t>(bitRate));
    }
    unsupported(path, "the file type \u201c" + extension + "\u201d is not supported");
}

AudioFormat makeProcessingFormat(
    const std::string& path, const AudioSettings& settings, CommonFormat commonFormat, bool interleaved)
{
    if (commonFormat != CommonFormat::Float32)
        unsupported(path, "the processing format must be 32-bit float");
    // Rate and channel count come from the file settings, so the processing format differs from
    // the file at most in sample layout and no resampling is needed.
    const FileContent content = readContent(path, settings);
    const auto format = AudioFormat::make(
        commonFormat, content.sampleRate, static_cast<std::uint32_t>(content.channels), interleaved);
    if (!format)
        unsupported(path, "the processing format is not supported");
    return *format;
}

// A writer that refuses to open may already have created the file (the header write is what
// failed, on a full disk): a file that was not there before goes again, so a refused start
// leaves nothing named like a recording.
std::unique_ptr<detail::AudioFileBackend> openBackendOrRemove(const std::string& path, const AudioSettings& settings)
{
    std::error_code error;
    // Noted before opening, since afterwards a file just created could not be told from one that
    // was already there.
    const bool existed = std::filesystem::exists(path, error);
    try {
        return openBackend(path, settings);
    } catch (const AudioFileError&) {
        // The error-code overload does not throw, so a failed removal cannot replace the exception
        // that explains the refusal.
        if (!existed)
            std::filesystem::remove(path, error);
        throw;
    }
}

} // namespace

// Members initialise in declaration order, so the processing format is checked before the backend
// opens: an unsupported one throws without creating or replacing a file.
AudioFile::AudioFile(const std::string& path, const AudioSettings& settings,
    CommonFormat processingCommonFormat, bool processingInterleaved)
    : m_path(path)
    , m_processingFormat(makeProcessingFormat(path, settings, processingCommonFormat, processingInterleaved))
    , m_backend(openBackendOrRemove(path, settings))
{
}

std::vector<AudioFile::FinishedTake> AudioFile::finishInterrupted(const std::string& folder)
{
    // AAC takes come first in the result, followed by the WAV and CAF ones.
    auto finished = detail::finishInterruptedAac(folder);
    for (auto& take : detail::finishCutShortPcm(folder))
        finished.push_back(std::move(take));
    return finished;
}

AudioFile::~AudioFile()
{
    // An exception leaving a destructor would end the process, so the failure is printed instead.
    try {
        close();
    } catch (const AudioFileError& error) {
        std::fprintf(stderr, "%s\n", error.description().c_str());
    }
}

void AudioFile::write(const PCMBuffer& buffer)
{
    if (!m_backend)
        throw AudioFileError(detail::fileErrorText("write to", m_path, "the file is closed"));
    if (!(buffer.format() == m_processingFormat))
        throw AudioFileError(
            detail::fileErrorText("write to", m_path, "the buffer is not in the file's processing format"));
    const std::uint32_t frames = buffer.frameLength();
    if (frames == 0)
        return;
    // Asked with the frames already written and those about to be; a reason returned here fails
    // the write before the backend sees any samples.
    if (auto reason = AudioFileFaults::writeFailure(m_length, frames))
        throw AudioFileError(detail::fileErrorText("write to", m_path, *reason));

    const std::uint32_t channels = m_processingFormat.channelCount();
    const float* interleaved = buffer.floatChannelData()[0];
    // Mono needs no reordering whatever its layout: its one channel already is the interleaved
    // stream, and goes to the backend without a copy.
    if (!m_processingFormat.isInterleaved() && channels > 1) {
        m_interleaveScratch.resize(std::size_t(frames) * channels);
        for (std::uint32_t c = 0; c < channels; ++c) {
            const float* channel = buffer.floatChannelData()[c];
            // Sample i of channel c lands at i * channels + c: in stereo, frame 3 of the second
            // channel goes to index 7.
            for (std::uint32_t i = 0; i < frames; ++i)
                m_interleaveScratch[std::size_t(i) * channels + c] = channel[i];
        }
        interleaved = m_interleaveScratch.data();
    }
    m_backend->writeInterleaved(interleaved, frames);
    // Counted only once the backend has accepted the frames, so a write that throws leaves the
    // length as it was.
    m_length += frames;
}

void AudioFile::close()
{
    if (!m_backend)
        return;
    // Moved out before closing, so the file counts as closed even when the backend throws: a later
    // close, the destructor's included, does not try again.
    auto backend = std::move(m_backend);
    backend->close();
}

} // namespace engine
