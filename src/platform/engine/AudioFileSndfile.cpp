#include "platform/engine/AudioFileBackend.h"
#include "platform/engine/AudioFileError.h"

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
        : file_(file)
        , path_(std::move(path))
        , framesPerHeaderUpdate_(sampleRate)
    {
    }

    ~SndfileBackend() override
    {
        if (file_)
            sf_close(file_);
    }

    void writeInterleaved(const float* samples, std::uint32_t frames) override
    {
        if (!file_)
            throw AudioFileError(fileErrorText("write to", path_, "the file is closed"));
        const sf_count_t done = sf_writef_float(file_, samples, frames);
        if (done != static_cast<sf_count_t>(frames))
            throw AudioFileError(fileErrorText("write to", path_, sndfileReason(file_)));
        // The header states the length, and only close would write it: after a crash or a kill
        // readers would find no audio at all. Rewritten for every second of audio, a killed
        // recording keeps all but its last second for every reader.
        framesSinceHeader_ += frames;
        if (framesSinceHeader_ >= framesPerHeaderUpdate_) {
            framesSinceHeader_ = 0;
            sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            if (sf_error(file_) != SF_ERR_NO_ERROR)
                throw AudioFileError(fileErrorText("write to", path_, sndfileReason(file_)));
        }
    }

    void close() override
    {
        if (!file_)
            return;
        SNDFILE* file = file_;
        file_ = nullptr;
        // sf_close rewrites the header with the final lengths.
        sf_write_sync(file);
        const int status = sf_close(file);
        if (status != SF_ERR_NO_ERROR)
            throw AudioFileError(fileErrorText("finish", path_, sf_error_number(status)));
    }

private:
    SNDFILE* file_;
    std::string path_;
    std::int64_t framesPerHeaderUpdate_;
    std::int64_t framesSinceHeader_ = 0;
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
    return std::make_unique<SndfileBackend>(file, path, sampleRate);
}

} // namespace engine::detail
