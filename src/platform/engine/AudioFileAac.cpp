#include "platform/engine/AudioFileBackend.h"
#include "platform/engine/AudioFileError.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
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

// A take that ended cleanly is copied, packet for packet, into an unfragmented file beside it that
// replaces it: only there does the edit list trim the encoder's priming (`priming` frames at the
// start), so the take reads back exactly as long as what was recorded. Best effort: when the copy
// cannot be made (a full disk, say), the fragmented file stays as it is, readable.
void unfragment(const std::string& path, int priming)
{
    const std::string copy = path + ".partial";
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    bool done = false;
    if (packet && avformat_open_input(&in, path.c_str(), nullptr, nullptr) >= 0
        && avformat_find_stream_info(in, nullptr) >= 0 && in->nb_streams == 1
        && avformat_alloc_output_context2(&out, nullptr, "ipod", copy.c_str()) >= 0) {
        AVStream* from = in->streams[0];
        AVStream* to = avformat_new_stream(out, nullptr);
        if (to && avcodec_parameters_copy(to->codecpar, from->codecpar) >= 0) {
            to->codecpar->codec_tag = 0;
            to->time_base = from->time_base;
            const std::int64_t shift
                = av_rescale_q(priming, AVRational { 1, from->codecpar->sample_rate }, from->time_base);
            bool ok = avio_open(&out->pb, copy.c_str(), AVIO_FLAG_WRITE) >= 0
                && avformat_write_header(out, nullptr) >= 0;
            while (ok && av_read_frame(in, packet) >= 0) {
                // Back to the encoder's own timeline, whose first block lies before zero.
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
            ok = ok && av_write_trailer(out) >= 0;
            if (out->pb) {
                avio_flush(out->pb);
                ok = ok && out->pb->error >= 0;
                ok = avio_closep(&out->pb) >= 0 && ok;
            }
            done = ok;
        }
    }
    av_packet_free(&packet);
    if (out) {
        if (out->pb)
            avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    if (!done || std::rename(copy.c_str(), path.c_str()) != 0)
        std::remove(copy.c_str());
}

// AAC through FFmpeg's native encoder into an MPEG-4 audio container. The encoder takes
// whole frames of `frame_size` samples, planar; incoming frames are gathered in `pending_`.
class AacBackend final : public AudioFileBackend {
public:
    AacBackend(std::string path, int sampleRate, int channels, std::int64_t bitRate)
        : path_(std::move(path))
        , channels_(channels)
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
        if (!format_)
            fail("write to", "the file is closed");
        std::uint32_t done = 0;
        while (done < frames) {
            const int room = codec_->frame_size - pendingFrames_;
            const int take = static_cast<int>(std::min<std::uint32_t>(frames - done, room));
            std::copy_n(samples + std::size_t(done) * channels_, std::size_t(take) * channels_,
                pending_.begin() + std::ptrdiff_t(pendingFrames_) * channels_);
            pendingFrames_ += take;
            done += take;
            if (pendingFrames_ == codec_->frame_size)
                encodePending();
        }
        flushOutput("write to");
    }

    void close() override
    {
        if (!format_)
            return;
        try {
            if (pendingFrames_ > 0)
                encodePending();
            check(avcodec_send_frame(codec_, nullptr), "finish");
            drainPackets("finish");
            check(av_write_trailer(format_), "finish");
            flushOutput("finish");
            check(avio_closep(&format_->pb), "finish");
        } catch (...) {
            release();
            throw;
        }
        release();
        unfragment(path_, priming_);
    }

private:
    [[noreturn]] void fail(const char* action, const std::string& reason) const
    {
        throw AudioFileError(fileErrorText(action, path_, reason));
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
        check(avformat_alloc_output_context2(&format_, nullptr, "ipod", path_.c_str()), "create");
        stream_ = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(encoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!stream_ || !codec_ || !frame_ || !packet_)
            fail("create", "out of memory");

        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec_->sample_rate = sampleRate;
        codec_->bit_rate = bitRate;
        av_channel_layout_default(&codec_->ch_layout, channels_);
        codec_->time_base = AVRational { 1, sampleRate };
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(codec_, encoder, nullptr), "create");
        check(avcodec_parameters_from_context(stream_->codecpar, codec_), "create");
        stream_->time_base = codec_->time_base;

        check(avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE), "create");
        // Fragments of at most a second behind an index written first: a take cut by a full disk
        // or a killed process stays readable up to its last whole fragment.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
        const int header = avformat_write_header(format_, &options);
        av_dict_free(&options);
        check(header, "create");

        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = sampleRate;
        frame_->nb_samples = codec_->frame_size;
        check(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), "create");
        check(av_frame_get_buffer(frame_, 0), "create");
        pending_.assign(std::size_t(codec_->frame_size) * channels_, 0.0f);
        priming_ = codec_->initial_padding;
    }

    void encodePending()
    {
        check(av_frame_make_writable(frame_), "write to");
        frame_->nb_samples = pendingFrames_;
        for (int c = 0; c < channels_; ++c) {
            auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
            for (int i = 0; i < pendingFrames_; ++i)
                plane[i] = pending_[std::size_t(i) * channels_ + c];
        }
        frame_->pts = nextPts_;
        nextPts_ += pendingFrames_;
        pendingFrames_ = 0;
        check(avcodec_send_frame(codec_, frame_), "write to");
        drainPackets("write to");
    }

    void drainPackets(const char* action)
    {
        for (;;) {
            const int status = avcodec_receive_packet(codec_, packet_);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return;
            check(status, action);
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            check(av_interleaved_write_frame(format_, packet_), action);
        }
    }

    // The muxer's byte layer reports write errors late and only once; flush now so a full
    // disk surfaces at the write that met it.
    void flushOutput(const char* action)
    {
        if (!format_->pb)
            return;
        avio_flush(format_->pb);
        check(format_->pb->error, action);
    }

    void release()
    {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
        if (format_) {
            if (format_->pb)
                avio_closep(&format_->pb);
            avformat_free_context(format_);
            format_ = nullptr;
        }
    }

    std::string path_;
    int channels_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<float> pending_;
    int pendingFrames_ = 0;
    std::int64_t nextPts_ = 0;
    int priming_ = 0;
};

} // namespace

std::unique_ptr<AudioFileBackend> openAac(
    const std::string& path, int sampleRate, int channels, std::int64_t bitRate)
{
    return std::make_unique<AacBackend>(path, sampleRate, channels, bitRate);
}

} // namespace engine::detail
