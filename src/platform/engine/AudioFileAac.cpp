#include "platform/engine/AudioFileBackend.h"
#include "platform/engine/AudioFileError.h"
#include "platform/engine/AudioFileFaults.h"
#include "platform/engine/ReaderCheckpoints.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace engine::detail {

namespace {

std::string avReason(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return text;
}

// Held while a take's unfragmented copy is made and put in place, so that a search for copies
// left by a killed run never meets one being made now.
std::mutex& finishingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Every packet of `in`'s one stream into `to`, back on the encoder's own timeline, whose first
// block lies before zero.
bool copyPackets(
    AVFormatContext* in, AVFormatContext* out, AVStream* to, AVPacket* packet, std::int64_t shift)
{
    const AVStream* from = in->streams[0];
    bool ok = true;
    while (ok && av_read_frame(in, packet) >= 0) {
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= shift;
        av_packet_rescale_ts(packet, from->time_base, to->time_base);
        packet->stream_index = to->index;
        packet->pos = -1;
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    return ok;
}

// The trailer written and the file closed; false when any step (or what came before) failed.
bool closeCopy(AVFormatContext* out, bool ok)
{
    ok = ok && av_write_trailer(out) >= 0;
    if (out->pb) {
        avio_flush(out->pb);
        ok = ok && out->pb->error >= 0;
        ok = avio_closep(&out->pb) >= 0 && ok;
    }
    return ok;
}

// `in`'s one stream copied into `out`, written at `copy`.
bool writeCopy(
    AVFormatContext* in, AVFormatContext* out, AVPacket* packet, const std::string& copy, int priming)
{
    const AVStream* from = in->streams[0];
    AVStream* to = avformat_new_stream(out, nullptr);
    if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
        return false;
    to->codecpar->codec_tag = 0;
    to->time_base = from->time_base;
    const std::int64_t shift
        = av_rescale_q(priming, AVRational { 1, from->codecpar->sample_rate }, from->time_base);
    const bool ok
        = avio_open(&out->pb, copy.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    return closeCopy(out, ok && copyPackets(in, out, to, packet, shift));
}

// A take that ended cleanly is copied, packet for packet, into an unfragmented file beside it that
// replaces it: only there does the edit list trim the encoder's priming (`priming` frames at the
// start), so the take reads back exactly as long as what was recorded. Best effort: when the copy
// cannot be made (a full disk, say), the fragmented file stays as it is, readable. A process
// killed before the rename leaves the copy, "<take>.partial", which `finishInterruptedAac` finishes.
// Call with `finishingMutex()` held.
bool unfragment(const std::string& path, int priming)
{
    const std::string copy = path + ".partial";
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    const bool done = packet && avformat_open_input(&in, path.c_str(), nullptr, nullptr) >= 0
        && avformat_find_stream_info(in, nullptr) >= 0 && in->nb_streams == 1
        && avformat_alloc_output_context2(&out, nullptr, "ipod", copy.c_str()) >= 0
        && writeCopy(in, out, packet, copy, priming);
    av_packet_free(&packet);
    if (out) {
        if (out->pb)
            avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    if (done)
        AudioFileFaults::beforeFinalRename(copy);
    if (done && std::rename(copy.c_str(), path.c_str()) == 0)
        return true;
    std::remove(copy.c_str());
    return false;
}

// The encoder's priming for a stream like `stream`: the frames its first block holds before the
// audio starts, which the unfragmented copy trims.
std::optional<int> primingOf(const AVCodecParameters& stream)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    if (!codec)
        return std::nullopt;
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = stream.sample_rate;
    codec->bit_rate = stream.bit_rate > 0 ? stream.bit_rate : 128000;
    std::optional<int> priming;
    if (av_channel_layout_copy(&codec->ch_layout, &stream.ch_layout) >= 0
        && avcodec_open2(codec, encoder, nullptr) >= 0)
        priming = codec->initial_padding;
    avcodec_free_context(&codec);
    return priming;
}

// Whether FFmpeg reads the file as one AAC stream; then `priming` is its encoder's.
bool readableAac(const std::string& path, int* priming)
{
    AVFormatContext* in = nullptr;
    bool readable = false;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) >= 0
        && avformat_find_stream_info(in, nullptr) >= 0 && in->nb_streams == 1
        && in->streams[0]->codecpar->codec_id == AV_CODEC_ID_AAC) {
        if (const auto p = primingOf(*in->streams[0]->codecpar)) {
            *priming = *p;
            readable = true;
        }
    }
    avformat_close_input(&in);
    return readable;
}

// AAC through FFmpeg's native encoder into an MPEG-4 audio container. The encoder takes
// whole frames of `frame_size` samples, planar; incoming frames are gathered in `m_pending`.
class AacBackend final : public AudioFileBackend {
public:
    AacBackend(std::string path, int sampleRate, int channels, std::int64_t bitRate)
        : m_path(std::move(path))
        , m_channels(channels)
        , m_checkpoints(sampleRate)
        , m_carriedCheckpoints(sampleRate)
    {
        try {
            open(sampleRate, bitRate);
        } catch (...) {
            release();
            throw;
        }
    }

    ~AacBackend() override { release(); }

    void writeInterleaved(const float* samples, std::uint32_t frames) override
    {
        if (!m_format)
            fail("write to", "the file is closed");
        if (m_broken)
            fail("write to", "an earlier write failed");
        try {
            std::uint32_t done = 0;
            while (done < frames) {
                const int room = m_codec->frame_size - m_pendingFrames;
                const int take = static_cast<int>(std::min<std::uint32_t>(frames - done, room));
                std::copy_n(samples + std::size_t(done) * m_channels, std::size_t(take) * m_channels,
                    m_pending.begin() + std::ptrdiff_t(m_pendingFrames) * m_channels);
                m_pendingFrames += take;
                done += take;
                if (m_pendingFrames == m_codec->frame_size)
                    encodePending();
            }
            m_framesIn += frames;
            // The encoder holds back about two blocks, so a fragment cut when the input is due
            // carries less than the checkpoint: another follows once the packets carry it.
            const bool inputDue = m_checkpoints.due(m_framesIn);
            const bool carriedDue = m_carriedCheckpoints.due(m_framesCarried);
            if (inputDue || carriedDue)
                flushFragment();
        } catch (...) {
            m_broken = true;
            throw;
        }
    }

    void close() override
    {
        if (!m_format)
            return;
        if (m_broken) {
            // The write that failed was reported; what stays is every whole fragment before it.
            cutToLastFragment();
            return;
        }
        try {
            if (m_pendingFrames > 0)
                encodePending();
            check(avcodec_send_frame(m_codec, nullptr), "finish");
            drainPackets("finish");
            check(av_write_trailer(m_format), "finish");
            flushOutput("finish");
            check(avio_closep(&m_format->pb), "finish");
        } catch (...) {
            cutToLastFragment();
            throw;
        }
        release();
        const std::lock_guard lock(finishingMutex());
        unfragment(m_path, m_priming);
    }

private:
    [[noreturn]] void fail(const char* action, const std::string& reason) const
    {
        throw AudioFileError(fileErrorText(action, m_path, reason));
    }

    void check(int status, const char* action) const
    {
        if (status < 0)
            fail(action, avReason(status));
    }

    void open(int sampleRate, std::int64_t bitRate)
    {
        // The encoder's statistics lines are noise on standard error; failures come back as statuses.
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
        const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
        if (!encoder)
            fail("create", "no AAC encoder is available");
        check(avformat_alloc_output_context2(&m_format, nullptr, "ipod", m_path.c_str()), "create");
        m_stream = avformat_new_stream(m_format, nullptr);
        m_codec = avcodec_alloc_context3(encoder);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_stream || !m_codec || !m_frame || !m_packet)
            fail("create", "out of memory");

        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = sampleRate;
        m_codec->bit_rate = bitRate;
        av_channel_layout_default(&m_codec->ch_layout, m_channels);
        m_codec->time_base = AVRational { 1, sampleRate };
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(m_codec, encoder, nullptr), "create");
        check(avcodec_parameters_from_context(m_stream->codecpar, m_codec), "create");
        m_stream->time_base = m_codec->time_base;

        check(avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE), "create");
        // Fragments behind an index written first, cut at the reader checkpoints: a take cut by
        // a full disk or a killed process stays readable up to its last whole fragment.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_custom", 0);
        const int header = avformat_write_header(m_format, &options);
        av_dict_free(&options);
        check(header, "create");
        flushOutput("create");
        m_wholeBytes = avio_tell(m_format->pb);

        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = sampleRate;
        m_frame->nb_samples = m_codec->frame_size;
        check(av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout), "create");
        check(av_frame_get_buffer(m_frame, 0), "create");
        m_pending.assign(std::size_t(m_codec->frame_size) * m_channels, 0.0f);
        m_priming = m_codec->initial_padding;
    }

    void encodePending()
    {
        check(av_frame_make_writable(m_frame), "write to");
        m_frame->nb_samples = m_pendingFrames;
        for (int c = 0; c < m_channels; ++c) {
            auto* plane = reinterpret_cast<float*>(m_frame->extended_data[c]);
            for (int i = 0; i < m_pendingFrames; ++i)
                plane[i] = m_pending[std::size_t(i) * m_channels + c];
        }
        m_frame->pts = m_nextPts;
        m_nextPts += m_pendingFrames;
        m_pendingFrames = 0;
        check(avcodec_send_frame(m_codec, m_frame), "write to");
        drainPackets("write to");
    }

    void drainPackets(const char* action)
    {
        for (;;) {
            const int status = avcodec_receive_packet(m_codec, m_packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return;
            check(status, action);
            // In the encoder's time base the priming lies before zero: the end is audio frames.
            m_framesCarried = std::max(m_framesCarried, m_packet->pts + m_packet->duration);
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            check(av_interleaved_write_frame(m_format, m_packet), action);
        }
    }

    // Writes the packets muxed so far as one fragment and notes where the file's whole
    // fragments end.
    void flushFragment()
    {
        check(av_interleaved_write_frame(m_format, nullptr), "write to");
        check(av_write_frame(m_format, nullptr), "write to");
        flushOutput("write to");
        m_wholeBytes = avio_tell(m_format->pb);
    }

    // A write that met a full disk may have left part of a fragment, whose index then states
    // audio the file does not hold: the file goes back to its last whole fragment.
    void cutToLastFragment()
    {
        release();
        if (m_wholeBytes > 0) {
            [[maybe_unused]] const int ignored = ::truncate(m_path.c_str(), m_wholeBytes);
        }
    }

    // The muxer's byte layer reports write errors late and only once; flush now so a full
    // disk surfaces at the write that met it.
    void flushOutput(const char* action)
    {
        if (!m_format->pb)
            return;
        avio_flush(m_format->pb);
        check(m_format->pb->error, action);
    }

    void release()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_codec);
        if (m_format) {
            if (m_format->pb)
                avio_closep(&m_format->pb);
            avformat_free_context(m_format);
            m_format = nullptr;
        }
    }

    std::string m_path;
    int m_channels;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    std::vector<float> m_pending;
    int m_pendingFrames = 0;
    std::int64_t m_nextPts = 0;
    int m_priming = 0;
    ReaderCheckpoints m_checkpoints;
    std::int64_t m_framesIn = 0;
    // The same checkpoints for the audio the muxed packets carry.
    ReaderCheckpoints m_carriedCheckpoints;
    std::int64_t m_framesCarried = 0;
    // Where the last whole fragment ends; 0 before the header is out.
    std::int64_t m_wholeBytes = 0;
    bool m_broken = false;
};

} // namespace

std::vector<AudioFile::FinishedTake> finishInterruptedAac(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::lock_guard lock(finishingMutex());
    constexpr std::string_view partial = ".partial";
    std::vector<std::string> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        std::error_code typeError;
        if (path.ends_with(".m4a.partial") && it->is_regular_file(typeError))
            copies.push_back(path);
    }
    std::vector<AudioFile::FinishedTake> finished;
    for (const std::string& copy : copies) {
        const std::string take = copy.substr(0, copy.size() - partial.size());
        int priming = 0;
        AudioFile::FinishedTake result { take, std::nullopt };
        std::error_code fileError;
        if (fs::is_regular_file(take, fileError)) {
            // The take itself is whole (its trailer was out before the copy began); the copy may
            // be cut anywhere: it is made again.
            fs::remove(copy, fileError);
            if (!readableAac(take, &priming))
                result.failure = "FFmpeg cannot read the take; it stays as it is";
            else if (!unfragment(take, priming))
                result.failure = "the trimmed copy could not be made; the take stays as it was recorded";
        } else if (readableAac(copy, &priming)) {
            // Only the copy is left (the take was moved away): it is the take.
            fs::rename(copy, take, fileError);
            if (fileError)
                result.failure = fileError.message();
        } else {
            result.failure
                = "FFmpeg cannot read it and the take it was copied from is gone; it stays as it is";
        }
        finished.push_back(std::move(result));
    }
    return finished;
}

std::unique_ptr<AudioFileBackend> openAac(
    const std::string& path, int sampleRate, int channels, std::int64_t bitRate)
{
    return std::make_unique<AacBackend>(path, sampleRate, channels, bitRate);
}

} // namespace engine::detail
