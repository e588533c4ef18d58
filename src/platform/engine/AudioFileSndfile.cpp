#include "platform/engine/AudioFileBackend.h"
#include "platform/engine/AudioFileError.h"
#include "platform/engine/ReaderCheckpoints.h"

#include <cerrno>
#include <cstring>
#include <sndfile.h>

namespace engine::detail {

namespace {

std::string sndfileReason(SNDFILE* file)
{
    std::string reason = sf_strerror(file);
    // libsndfile words system errors as "System error : <text>."; the text alone reads better.
    const std::string prefix = "System error : ";
    if (reason.rfind(prefix, 0) == 0)
        reason.erase(0, prefix.size());
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n'))
        reason.pop_back();
    return reason;
}

class SndfileBackend final : public AudioFileBackend {
public:
    SndfileBackend(SNDFILE* file, std::string path, int sampleRate)
        : m_file(file)
        , m_path(std::move(path))
        , m_checkpoints(sampleRate)
    {
    }

    ~SndfileBackend() override
    {
        if (m_file) {
            sf_close(m_file);
            unmarkRecording(m_path);
        }
    }

    void writeInterleaved(const float* samples, std::uint32_t frames) override
    {
        if (!m_file)
            throw AudioFileError(fileErrorText("write to", m_path, "the file is closed"));
        const sf_count_t done = sf_writef_float(m_file, samples, frames);
        if (done != static_cast<sf_count_t>(frames))
            throw AudioFileError(fileErrorText("write to", m_path, sndfileReason(m_file)));
        // The header states the length, and only close would write it: after a crash or a kill
        // readers would find no audio at all. Rewritten at each checkpoint, a killed recording
        // keeps all but its last second (its first quarter second, killed early) for every reader.
        m_frames += frames;
        if (m_checkpoints.due(m_frames)) {
            sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            if (sf_error(m_file) != SF_ERR_NO_ERROR)
                throw AudioFileError(fileErrorText("write to", m_path, sndfileReason(m_file)));
        }
    }

    void close() override
    {
        if (!m_file)
            return;
        SNDFILE* file = m_file;
        m_file = nullptr;
        // sf_close rewrites the header with the final lengths.
        sf_write_sync(file);
        const int status = sf_close(file);
        unmarkRecording(m_path);
        if (status != SF_ERR_NO_ERROR)
            throw AudioFileError(fileErrorText("finish", m_path, sf_error_number(status)));
    }

private:
    SNDFILE* m_file;
    std::string m_path;
    ReaderCheckpoints m_checkpoints;
    std::int64_t m_frames = 0;
};

} // namespace

std::unique_ptr<AudioFileBackend> openSndfile(
    const std::string& path, SndfileContainer container, int sampleRate, int channels)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (container == SndfileContainer::Wave ? SF_FORMAT_WAV : SF_FORMAT_CAF) | SF_FORMAT_FLOAT
        | SF_ENDIAN_LITTLE;
    if (!sf_format_check(&info))
        throw AudioFileError(fileErrorText("create", path, "the format is not supported"));
    errno = 0;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        const int code = errno;
        std::string reason = code != 0 ? std::strerror(code) : sndfileReason(nullptr);
        throw AudioFileError(fileErrorText("create", path, reason));
    }
    markRecording(path);
    return std::make_unique<SndfileBackend>(file, path, sampleRate);
}

} // namespace engine::detail
